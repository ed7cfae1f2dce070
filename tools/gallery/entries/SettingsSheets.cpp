// Gallery sheets of the settings dialog over the editor, one for each of its
// tabs; the LIBRARY tab shows the factory bank row asking to be sure.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/editor/BrevalonEditor.h"
#include "ui/editor/SettingsDialog.h"

namespace brevalon::gallery
{
namespace
{
    class DialogOnTab : public juce::Component
    {
    public:
        explicit DialogOnTab (int tab)
        {
            editor = std::make_unique<BrevalonEditor> (*processor);
            addAndMakeVisible (*editor);
            editor->stopTimer();
            if (auto* dialog = editor->getSettingsDialog())
            {
                dialog->show();
                dialog->selectTab (tab);
                if (tab == 2)
                    dialog->factoryRow().click();
            }
            setSize (editor->getWidth(), editor->getHeight());
        }

    private:
        std::unique_ptr<BrevalonProcessor> processor = std::make_unique<BrevalonProcessor>();
        std::unique_ptr<BrevalonEditor> editor;
    };

    const Register general { "settings-general", "Settings: GENERAL", [] { return std::make_unique<DialogOnTab> (0); } };
    const Register display { "settings-display", "Settings: DISPLAY", [] { return std::make_unique<DialogOnTab> (1); } };
    const Register library { "settings-library", "Settings: LIBRARY, REINSTALL armed",
                             [] { return std::make_unique<DialogOnTab> (2); } };
} // namespace
} // namespace brevalon::gallery

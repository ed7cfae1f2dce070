// Writes every sheet of the widget gallery as PNG files, at 100 % and 200 %,
// for every theme: <folder>/<theme>/<sheet>.png and <sheet>@2x.png, with an
// index.html that shows them all.
//
//     brevalon_gallery <folder> [sheet name...]

#include "platform/Platform.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/BrevalonLookAndFeel.h"
#include "ui/lookandfeel/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// Succeeds only if the stream opens and the encoder finishes. Both failures come back as the same
// false, which main counts and reports with the file's path.
bool writePng (const juce::Image& image, const juce::File& file)
{
    // A juce::FileOutputStream on an existing file starts writing at its end, so without this a
    // second run would append a new PNG behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: brevalon_gallery <folder> [sheet name...]\n");
        return 2;
    }

    // The gallery keeps its process markers and the patch library that the
    // editor sheets' browser installs out of the user's folders.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("brevalon-gallery", "", false);
    scratch.createDirectory();
    // The final 1 replaces a value the user's environment already has. These settings come before
    // JUCE starts and before a sheet is built, so code that reads them later finds the scratch
    // folder.
    setenv ("XDG_CONFIG_HOME", scratch.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", scratch.getFullPathName().toRawUTF8(), 1);
    brevalon::platform::testing::setDocumentsFolder (scratch.getChildFile ("Documents"));

    // Lives until main returns, so the message manager exists for as long as components do.
    const juce::ScopedJuceInitialiser_GUI juce;
    // getChildFile returns an absolute path unchanged, so the argument may be relative to the
    // working directory or absolute.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::StringArray only;
    for (int i = 2; i < argc; ++i)
        only.add (argv[i]);

    int failures = 0, written = 0;
    juce::String html = "<!doctype html><meta charset=utf-8><title>Brevalon widget gallery</title>"
                        "<body style='background:#111;color:#ddd;font-family:sans-serif'>\n";
    {
        // The inner block ends this object's life after the last sheet and before the scratch
        // folder is deleted.
        brevalon::BrevalonLookAndFeel lookAndFeel;
        for (const auto& row : brevalon::theme::table())
        {
            // Switched before the sheets are built, so colours a component takes in its
            // constructor belong to this theme too.
            brevalon::theme::switchTo (row.id);
            const auto themeFolder = folder.getChildFile (row.id);
            themeFolder.createDirectory();
            html << "<h1>" << row.displayName << "</h1>\n";

            for (const auto& entry : brevalon::gallery::entries())
            {
                // Without names on the command line everything is drawn. The comparison is exact,
                // including upper and lower case.
                if (! only.isEmpty() && ! only.contains (entry.name))
                    continue;
                auto sheet = brevalon::gallery::build (entry, lookAndFeel);
                // An image needs a positive width and height. Such an entry counts as one failure
                // per theme, and the run goes on with the next entry.
                if (sheet == nullptr || sheet->getWidth() <= 0 || sheet->getHeight() <= 0)
                {
                    std::fprintf (stderr, "gallery: %s makes no sheet\n", entry.name.toRawUTF8());
                    ++failures;
                    continue;
                }
                for (const auto& [scale, suffix] : { std::pair { 1.0f, "" }, std::pair { 2.0f, "@2x" } })
                {
                    const auto file = themeFolder.getChildFile (entry.name + suffix + ".png");
                    if (! writePng (brevalon::gallery::snapshot (*sheet, scale), file))
                    {
                        std::fprintf (stderr, "gallery: cannot write %s\n", file.getFullPathName().toRawUTF8());
                        ++failures;
                    }
                    else
                    {
                        ++written;
                    }
                }
                html << "<h2>" << entry.title << "</h2><img src='" << row.id << "/" << entry.name << ".png'>\n";
                // Detaches the sheet from the shared look-and-feel before the sheet is destroyed
                // at the end of this pass.
                sheet->setLookAndFeel (nullptr);
            }
        }
    }
    folder.getChildFile ("index.html").replaceWithText (html);
    scratch.deleteRecursively();

    std::printf ("gallery: %d images in %s\n", written, folder.getFullPathName().toRawUTF8());
    // Exit code 1 means that at least one sheet or image failed, while 2 is kept for wrong usage.
    return failures == 0 ? 0 : 1;
}

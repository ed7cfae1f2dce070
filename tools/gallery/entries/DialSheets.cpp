// Gallery sheet of the rotary dials.

#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Dial.h"
#include "ui/lookandfeel/Palette.h"

namespace brevalon::gallery
{
namespace
{
    // A dial drawn with the pointer over it (the gallery has no pointer).
    class HoveredDial : public juce::Slider
    {
    public:
        // Replaces the slider's own painting, so the look-and-feel is not asked; the dial painter
        // is called directly with a fixed 1.0f in place of anything read from a pointer.
        void paint (juce::Graphics& g) override
        {
            const auto rotary = getRotaryParameters();
            // The dial gets 2 px less on each side, so a 48 px knob is drawn in 44 x 44. With the
            // range 0 to 1 and no skew, the value 0.35 is also the proportion 0.35.
            draw::dial (g, *this, getLocalBounds().toFloat().reduced (2.0f), (float) valueToProportionOfLength (getValue()),
                        rotary.startAngleRadians, rotary.endAngleRadians, 1.0f, isEnabled());
        }
    };

    // The default type lets knob (0.35, 48) make a plain slider, while knob<HoveredDial> makes one
    // that paints itself. Both come back as juce::Slider, so the cells are set up alike.
    template <class SliderType = juce::Slider>
    std::unique_ptr<juce::Slider> knob (double value, int size, bool pie = false)
    {
        auto s = std::make_unique<SliderType>();
        dial::configureKnob (*s, pie);
        // Set before the value, which would otherwise be limited to the slider's default range.
        s->setRange (0.0, 1.0);
        s->setValue (value, juce::dontSendNotification);
        s->setSize (size, size);
        return s;
    }

    std::unique_ptr<juce::Component> dialSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Rotary dials");

        sheet->row ("arc dial");
        sheet->add ("at 0", knob (0.0, 48));
        sheet->add ("at 0.35", knob (0.35, 48));
        sheet->add ("at 1", knob (1.0, 48));
        sheet->add ("hover", knob<HoveredDial> (0.35, 48));
        {
            auto disabled = knob (0.6, 48);
            disabled->setEnabled (false);
            sheet->add ("disabled", std::move (disabled));
        }
        sheet->add ("small 32", knob (0.7, 32));
        sheet->add ("large 72", knob (0.7, 72));

        sheet->row ("bipolar and pie");
        // The middle of the range, then 0.3 above and 0.3 below it.
        for (double v : { 0.5, 0.8, 0.2 })
        {
            auto s = knob (v, 48);
            setFlag (*s, props::bipolar, true);
            sheet->add ("bipolar " + juce::String (v, 1), std::move (s));
        }
        {
            auto s = knob (0.75, 48, true);
            // A pie dial has a bipolar flag of its own, apart from props::bipolar, and is also
            // made with pie set to true.
            setFlag (*s, props::pieDialBipolar, true);
            sheet->add ("pie bipolar 0.75", std::move (s));
        }
        sheet->add ("pie 0.4", knob (0.4, 48, true));

        sheet->row ("lamp ring");
        for (double v : { 0.0, 0.53, 1.0 })
        {
            auto s = knob (v, 48);
            setFlag (*s, props::lampRing, true);
            // Two decimals, as one would shorten 0.53 to 0.5 in the caption.
            sheet->add ("lamps " + juce::String (v, 2), std::move (s));
        }
        {
            auto s = knob<HoveredDial> (0.53, 48);
            setFlag (*s, props::lampRing, true);
            sheet->add ("lamps hover", std::move (s));
        }
        {
            auto s = knob (0.75, 48);
            setFlag (*s, props::lampRing, true);
            setFlag (*s, props::bipolar, true);
            sheet->add ("lamps bipolar", std::move (s));
        }
        {
            auto s = knob (0.53, 48);
            setFlag (*s, props::lampRing, true);
            s->setEnabled (false);
            sheet->add ("lamps disabled", std::move (s));
        }

        sheet->row ("ink and switched-off module");
        {
            auto s = knob (0.65, 48);
            // Stored as a 64-bit integer, since the unsigned ARGB value of an opaque colour does
            // not fit a 32-bit int.
            s->getProperties().set (props::dialInk, (juce::int64) palette::get().destructive.getARGB());
            sheet->add ("dialInk", std::move (s));
        }
        {
            auto s = knob (0.65, 48);
            setFlag (*s, props::moduleOff, true);
            sheet->add ("module off", std::move (s));
        }
        {
            auto s = knob (0.65, 48);
            sheet->add ("on drawer", std::move (s), Ground::drawer);
        }

        sheet->finish();
        return sheet;
    }

    const Register dialEntry { "dials", "Rotary dials", dialSheet };
} // namespace
} // namespace brevalon::gallery

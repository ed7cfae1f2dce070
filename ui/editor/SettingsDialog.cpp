/*
 * Builds a modal-style settings card with three tabs, lays it out, paints it and reports the
 * user's choices through callbacks. The constructor makes the controls of all three tabs as
 * children of the dialog; selectTab then hides or shows them by the lists of componentsOfTab, and
 * resized places the current tab's rows and records their rectangles for paint. Clicks leave
 * through the on... functions, while the set... methods of the dialog push state in without
 * calling back. The factory row keeps a confirmation state that must be dropped whenever the user
 * moves away, so both selectTab and dismiss reset it.
 */
#include "ui/editor/SettingsDialog.h"

#include "platform/Desktop.h"
#include "ui/editor/LibraryAccess.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>

namespace brevalon
{
namespace
{
    // Shared by opening, closing and changing tabs, so the three transitions take the same time.
    constexpr float fadeSeconds = 0.18f;
    // The order fixes the tab index: 0, 1 and 2 here are the cases of componentsOfTab and the
    // branches of resized. Adding or moving a name means changing those two and the loop that
    // makes the tabs.
    const char* const tabNames[] { "GENERAL", "DISPLAY", "LIBRARY" };
    // The position in this list, not the number in the text, is what onFrameRate receives and
    // setFrameRate expects: "60 FPS" is choice 1.
    const char* const frameRateTexts[] { "30 FPS", "60 FPS", "120 FPS" };
    // As with the frame rates, the index is the value exchanged with the caller, so "SMART" is
    // choice 3 and reordering the texts changes the meaning of the choices.
    const char* const mouseTexts[] { "PRECISE", "NORMAL", "QUICK", "SMART" };

    // Moves the raised colour 34% of the way to black; an opaque channel of 100 ends near 66. It
    // is a function so that it can be handed to bindColour as well as called from paint, which
    // keeps buttons and tracks the same colour.
    juce::Colour trackColour()
    {
        return palette::get().raised.interpolatedWith (juce::Colours::black, 0.34f);
    }

    // A row's title (11.5 units medium, face slot 0, primary text) or its
    // description (11 units regular, face slot 1, secondary text), centred.
    void setUpLabel (juce::Component& parent, juce::Label& label, const juce::String& text, bool title)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        fonts::setLabelFont (label, title ? 11.5f : 11.0f, title, 0.025f, title ? 0 : 1);
        // Passes a function that reads the palette each time it is called, not a colour fixed at
        // construction. The lambda copies title because the argument is gone once this function
        // returns.
        bindColour (label, juce::Label::textColourId,
                    [title] { return title ? palette::get().textPrimary : palette::get().textSecondary; });
        parent.addAndMakeVisible (label);
    }

    void setUpName (juce::Component& parent, juce::Label& label, const juce::String& text)
    {
        setUpLabel (parent, label, text, true);
    }

    void setUpCaption (juce::Component& parent, juce::Label& label, const juce::String& text)
    {
        setUpLabel (parent, label, text, false);
    }

    // An idle button melts into its track; the on state is the look-and-feel's.
    void dressInTrack (juce::TextButton& button)
    {
        bindColour (button, juce::TextButton::buttonColourId, trackColour);
        bindColour (button, juce::TextButton::textColourOffId, [] { return palette::get().textSecondary; });
    }

    // Unarmed, the button sits in its track and only its text carries the destructive colour.
    // Armed, that colour fills the button and the text turns black to stand out against it. Both
    // branches bind the same two colour ids, so either state fully replaces the other.
    void dressDestructive (juce::TextButton& button, bool armed)
    {
        if (armed)
        {
            bindColour (button, juce::TextButton::buttonColourId, [] { return palette::get().destructive; });
            bindColour (button, juce::TextButton::textColourOffId, [] { return juce::Colours::black; });
        }
        else
        {
            bindColour (button, juce::TextButton::buttonColourId, trackColour);
            bindColour (button, juce::TextButton::textColourOffId, [] { return palette::get().destructive; });
        }
        button.repaint();
    }

    // The free space of one column of rows.
    struct RowLayout
    {
        // The remaining area: y moves down and height shrinks by the same amount, so y + height
        // stays at the column's bottom edge. The two vectors belong to the dialog and must outlive
        // the layout pass.
        int x, y, width, height;
        std::vector<juce::Rectangle<int>>* rows;
        std::vector<juce::Rectangle<int>>* tracks;
        bool first = true;

        // Consumes up to h units from the top and returns what was really taken. A negative
        // request counts as 0 and one larger than the remaining height is cut to it, so height
        // cannot fall below 0 if it starts at 0 or more.
        int take (int h)
        {
            h = std::min (std::max (h, 0), height);
            y += h;
            height -= h;
            return h;
        }

        // Records the full row for painting and returns the inset part for its contents. A row of
        // 93 gives 93 - 10 - 12 = 71 units inside; in a column 654 wide the content is 638 wide.
        // In a short row the top inset is served first, then the bottom one, so the content height
        // stops at 0.
        juce::Rectangle<int> nextRow (int h)
        {
            // The first row stands 14 units below the column's top, later ones 10 below the row
            // before. The gap is taken from the column too, so it counts against the remaining
            // height.
            take (first ? 14 : 10);
            first = false;
            const int top = y;
            const int rowHeight = take (h);
            const juce::Rectangle<int> row (x, top, width, rowHeight);
            rows->push_back (row);

            // Eight units go on each side. A width of 17 still leaves 1; anything narrower gives 0
            // rather than a negative width.
            const int w = width >= 17 ? width - 16 : 0;
            const int inTop = std::min (10, rowHeight);
            const int inBottom = std::min (12, rowHeight - inTop);
            return { x + 8, top + inTop, w, rowHeight - inTop - inBottom };
        }

        // The row's title and description at its top; returns what is left for
        // the buttons.
        juce::Rectangle<int> nextTitledRow (juce::Label& name, juce::Label& description, int extra)
        {
            // The base height of 93 is built from its parts: 10 and 12 of inset, 16 for the title,
            // 15 for the description, 8 of gap and 32 for one track. With extra at 0, exactly the
            // track's 32 units remain.
            auto content = nextRow (93 + extra);
            name.setBounds (content.removeFromTop (std::min (16, content.getHeight())));
            description.setBounds (content.removeFromTop (std::min (15, content.getHeight())));
            content.removeFromTop (std::min (8, content.getHeight()));
            return content;
        }

        // A track of the given size centred in the area's width at its top.
        juce::Rectangle<int> track (juce::Rectangle<int> area, int w, int h)
        {
            // The size is used as given, without clipping to the area; a track of 186 in an area
            // 638 wide starts (638 - 186) / 2 = 226 units in. Storing it here is what makes paint
            // draw it.
            const juce::Rectangle<int> t (area.getX() + (area.getWidth() - w) / 2, area.getY(), w, h);
            tracks->push_back (t);
            return t;
        }
    };

    // Gives each button a 60-unit slot inside a track with 3 units of margin at either end. Three
    // buttons make a track 186 wide, with buttons 58 wide at offsets 4, 64 and 124, so neighbours
    // stand 2 units apart. An empty array still records a track 6 wide.
    void layChoices (RowLayout& column, juce::Rectangle<int> area, juce::OwnedArray<juce::TextButton>& buttons)
    {
        const int n = buttons.size();
        const auto t = column.track (area, n * 60 + 6, 32);
        int x = t.getX() + 3;
        int remaining = n * 60;
        for (auto* b : buttons)
        {
            const int slot = std::min (remaining, 60);
            b->setBounds (x + 1, t.getY() + 3, std::max (slot - 2, 0), 26);
            x += slot;
            remaining -= slot;
        }
    }

    // The same geometry as layChoices with two buttons: 2 * 60 + 6 = 126 wide, buttons at offsets
    // 4 and 64.
    void layPair (RowLayout& column, juce::Rectangle<int> area, SettingsDialog::ToggleRow& row)
    {
        const auto t = column.track (area, 126, 32);
        row.on.setBounds (t.getX() + 4, t.getY() + 3, 58, 26);
        row.off.setBounds (t.getX() + 64, t.getY() + 3, 58, 26);
    }

    // One button across both slots of a pair's track, 126 - 2 * 4 = 118 wide, so action rows and
    // on/off rows line up.
    void layAction (RowLayout& column, juce::Rectangle<int> area, SettingsDialog::ActionRow& row)
    {
        const auto t = column.track (area, 126, 32);
        row.button.setBounds (t.getX() + 4, t.getY() + 3, 118, 26);
    }

    // A single theme leaves nothing to choose. componentsOfTab and resized both ask this, so the
    // row becomes visible and gets its space under the same condition.
    bool showsLook()
    {
        return theme::table().size() >= 2;
    }
} // namespace

//==============================================================================
SettingsDialog::ToggleRow::ToggleRow (SettingsDialog& owner, const juce::String& captionText,
                                      const juce::String& descriptionText)
{
    // The labels and buttons are members of the row but children of the dialog, so their bounds
    // are in the dialog's coordinates and the dialog shows and hides them one by one.
    setUpName (owner, caption, captionText);
    setUpCaption (owner, description, descriptionText);
    for (auto* b : { &on, &off })
    {
        owner.addAndMakeVisible (*b);
        dressInTrack (*b);
    }
    // The handlers capture this, so a row must stay at its address after construction. State and
    // lit button change before onChange runs, so the callback already sees the new state; pressing
    // the lit button again reports the same value once more.
    on.onClick = [this]
    {
        state = true;
        refresh();
        if (onChange != nullptr)
            onChange (true);
    };
    off.onClick = [this]
    {
        state = false;
        refresh();
        if (onChange != nullptr)
            onChange (false);
    };
    refresh();
}

// Derives both buttons from state, so exactly one of them is lit. dontSendNotification keeps this
// from counting as a click, which would run onClick and come back here.
void SettingsDialog::ToggleRow::refresh()
{
    on.setToggleState (state, juce::dontSendNotification);
    off.setToggleState (! state, juce::dontSendNotification);
    dressInTrack (on);
    dressInTrack (off);
}

// Unlike a plain refresh, this also reports the value through onChange, even if it did not change.
// To show a state without reporting it, set state and call refresh, as setTrails does.
void SettingsDialog::ToggleRow::setState (bool shouldBeOn)
{
    state = shouldBeOn;
    refresh();
    if (onChange != nullptr)
        onChange (state);
}

//==============================================================================
SettingsDialog::ActionRow::ActionRow (SettingsDialog& owner, const juce::String& captionText,
                                      const juce::String& descriptionTextToKeep, const juce::String& buttonTextToKeep,
                                      bool isDestructive)
    : destructive (isDestructive), buttonText (buttonTextToKeep), descriptionText (descriptionTextToKeep)
{
    setUpName (owner, caption, captionText);
    setUpCaption (owner, description, descriptionText);
    owner.addAndMakeVisible (button);
    button.onClick = [this] { click(); };
    reset();
}

// Returns the row to its resting look and disarms it. The original description comes back too,
// which removes a result written over it by showFactoryResult.
void SettingsDialog::ActionRow::reset()
{
    armed = false;
    button.setButtonText (buttonText);
    description.setText (descriptionText, juce::dontSendNotification);
    if (destructive)
        dressDestructive (button, false);
    else
        dressInTrack (button);
}

// A destructive row needs two presses: the first arms it and changes the text to SURE?, the second
// runs the action. Other rows act on the first press.
void SettingsDialog::ActionRow::click()
{
    if (destructive && ! armed)
    {
        armed = true;
        button.setButtonText ("SURE?");
        dressDestructive (button, true);
        return;
    }
    // Reset comes before the action because the action may write its outcome into the description.
    // In the other order, the result of a reinstall would be wiped at once.
    reset();
    if (onAction != nullptr)
        onAction();
}

//==============================================================================
SettingsDialog::SettingsDialog()
    : keyboardRow (*this, "COMPUTER KEYBOARD", "Play notes from the keys Z to M and Q to U."),
      trails (*this, "TRAILS", "Trails on the moving curves. Off costs less."),
      factory (*this, "FACTORY BANK", "Restore it as shipped. User is never touched.", "REINSTALL", true),
      rescan (*this, "CHANGES ON DISK", "Read the patch folder again.", "RESCAN", false),
      folder (*this, "PATCH FOLDER", "Show it in " + platform::fileBrowserName() + ".", "OPEN FOLDER", false)
{
    // By now the row members have added their parts to this dialog, which works because the
    // Component base is built before the members. The dialog starts hidden and waits for show.
    setVisible (false);
    // Without this the dialog could not take the focus in show, and Escape would not reach
    // keyPressed.
    setWantsKeyboardFocus (true);
    setFlag (*this, props::plainCase, true);

    for (int i = 0; i < 3; ++i)
    {
        auto* b = tabs.add (new juce::TextButton (tabNames[i]));
        setFlag (*b, props::flushTab, true);
        dressInTrack (*b);
        b->onClick = [this, i] { selectTab (i); };
        addAndMakeVisible (b);
    }

    title.setText ("SETTINGS", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centredLeft);
    fonts::setLabelFont (title, 16.0f, true, 0.025f, 0);
    bindColour (title, juce::Label::textColourId, [] { return palette::get().textPrimary; });
    addAndMakeVisible (title);

    setUpName (*this, sizeCaption, "INTERFACE SIZE");
    setUpName (*this, mouseCaption, "MOUSE");
    setUpName (*this, lookCaption, "LOOK");
    setUpName (*this, frameRateCaption, "FRAME RATE");
    setUpName (*this, soundsCaption, "SOUNDS");
    setUpCaption (*this, frameRateText, "Caps how often anything on screen moves.");
    setUpCaption (*this, sizeText, "Scales the whole window.");
    setUpCaption (*this, mouseText, "How far a drag carries a control.");
    setUpCaption (*this, lookText, "Dark or light, for the whole instrument.");
    setUpCaption (*this, soundsText, "In the patch folder, by bank.");

    // The first literal is wrapped in a juce::String because two C string literals cannot be
    // joined with +.
    footerLabel.setText (juce::String ("BUILD  v") + JucePlugin_VersionString, juce::dontSendNotification);
    footerLabel.setJustificationType (juce::Justification::centred);
    fonts::setLabelFont (footerLabel, 9.5f, false, 0.025f, 1);
    bindColour (footerLabel, juce::Label::textColourId, [] { return palette::get().textSecondary; });
    addAndMakeVisible (footerLabel);

    addAndMakeVisible (readout);
    close.onClick = [this] { dismiss(); };
    addAndMakeVisible (close);

    // Makes one family of buttons. The array owns them, and the index in the array is the index
    // passed to onClick. Each button keeps its own copy of the handler, since the parameter is
    // gone when this lambda returns.
    const auto addButtons = [this] (juce::OwnedArray<juce::TextButton>& into, int count, auto textOf, auto onClick)
    {
        for (int i = 0; i < count; ++i)
        {
            auto* b = into.add (new juce::TextButton (textOf (i)));
            dressInTrack (*b);
            b->onClick = [onClick, i] { onClick (i); };
            addAndMakeVisible (b);
        }
    };
    // A press only reports the choice; it does not light the button. That happens when
    // setFrameRate is called, and the mouse, size and look buttons work the same way through their
    // own setters.
    addButtons (frameRates, 3, [] (int i) { return juce::String (frameRateTexts[i]); },
                [this] (int i)
                {
                    if (onFrameRate != nullptr)
                        onFrameRate (i);
                });
    // Reports the percentage itself, not its index. The count comes from zoomPercents, so the
    // buttons match the entries that setInterfaceSize compares with.
    addButtons (sizes, (int) std::size (zoomPercents), [] (int i) { return juce::String (zoomPercents[i]) + "%"; },
                [this] (int i)
                {
                    if (onInterfaceSize != nullptr)
                        onInterfaceSize (zoomPercents[i]);
                    // Choosing a size closes the dialog, after the callback has run; the other
                    // choices leave it open.
                    dismiss();
                });
    addButtons (mice, 4, [] (int i) { return juce::String (mouseTexts[i]); },
                [this] (int i)
                {
                    if (onMouseSensitivity != nullptr)
                        onMouseSensitivity (i);
                });
    // The handlers capture themes by value because this local ends with the constructor, while the
    // buttons use it on later clicks.
    const auto themes = theme::table();
    addButtons (looks, (int) themes.size(), [themes] (int i) { return juce::String (themes[(size_t) i].displayName); },
                [this, themes] (int i)
                {
                    if (onLook != nullptr)
                        onLook (themes[(size_t) i].id);
                });
    // The id is stored on the button so that setLook can find the current theme without depending
    // on the order of the table or on the displayed text.
    for (int i = 0; i < looks.size(); ++i)
        looks[i]->setComponentID (themes[(size_t) i].id);

    factory.onAction = [this]
    {
        if (onReinstallFactory != nullptr)
            onReinstallFactory();
        // Counted after the callback, so the readout includes files the reinstall has just
        // written.
        refreshCounts();
    };
    rescan.onAction = [this]
    {
        if (onRescan != nullptr)
            onRescan();
        refreshCounts();
    };
    folder.onAction = []
    {
        // The folder is looked up at each press rather than kept. With an empty path, or a folder
        // that is not there, the press does nothing.
        const auto patches = library::patchFolder();
        if (patches.getFullPathName().isNotEmpty() && patches.isDirectory())
            platform::openInFileBrowser (patches);
    };
    keyboardRow.onChange = [this] (bool on)
    {
        if (onComputerKeyboard != nullptr)
            onComputerKeyboard (on);
    };
    trails.onChange = [this] (bool on)
    {
        if (onTrails != nullptr)
            onTrails (on);
    };

    // Comes last because it walks the tabs, the rows and the choice buttons, which must exist by
    // then. It sets the first visibility and layout.
    selectTab (0);
}

SettingsDialog::~SettingsDialog() = default;

//==============================================================================
void SettingsDialog::show()
{
    {
        // Created before setVisible, while the parent is still without the dialog, and held until
        // the block ends, after layout and repaint. If the dialog is already visible, or has no
        // parent, there is no transition.
        std::unique_ptr<ease::StillCapture> still;
        if (auto* parent = getParentComponent(); parent != nullptr && ! isVisible())
            still = std::make_unique<ease::StillCapture> (*parent, getBoundsInParent(), fadeSeconds);
        setVisible (true);
        // False leaves the focus alone here; it is taken below, and only if the dialog is really
        // on screen, since a visible component inside a hidden parent cannot hold it.
        toFront (false);
        if (isShowing())
            grabKeyboardFocus();
        resized();
        repaint();
        refreshHover();
    }
}

// The common way out for the close button, Escape, a press outside the card and a size choice.
// Resetting the factory row first means the dialog cannot reopen with SURE? waiting for one press.
// Calling this while hidden makes no transition.
void SettingsDialog::dismiss()
{
    factory.reset();
    std::unique_ptr<ease::StillCapture> still;
    if (auto* parent = getParentComponent(); parent != nullptr && isVisible())
        still = std::make_unique<ease::StillCapture> (*parent, getBoundsInParent(), fadeSeconds);
    setVisible (false);
    refreshHover();
}

// The single list of what belongs to a tab, used by selectTab for hiding as well as showing. The
// pointers do not own anything. A new row control must be added here, or selectTab will not switch
// it. Title, tabs, footer and close button are left out because they stay visible on all tabs; an
// unknown index gives an empty list.
std::vector<juce::Component*> SettingsDialog::componentsOfTab (int index)
{
    std::vector<juce::Component*> list;
    const auto add = [&list] (std::initializer_list<juce::Component*> components)
    {
        for (auto* c : components)
            list.push_back (c);
    };
    const auto addAll = [&list] (juce::OwnedArray<juce::TextButton>& buttons)
    {
        for (auto* b : buttons)
            list.push_back (b);
    };

    switch (index)
    {
        case 0:
            add ({ &sizeCaption, &sizeText, &mouseCaption, &mouseText });
            addAll (sizes);
            addAll (mice);
            if (showsLook())
            {
                add ({ &lookCaption, &lookText });
                addAll (looks);
            }
            add ({ &keyboardRow.caption, &keyboardRow.description, &keyboardRow.on, &keyboardRow.off });
            break;
        case 1:
            add ({ &frameRateCaption, &frameRateText });
            addAll (frameRates);
            add ({ &trails.caption, &trails.description, &trails.on, &trails.off });
            break;
        case 2:
            add ({ &soundsCaption, &soundsText, &readout });
            for (auto* row : { &factory, &rescan, &folder })
                add ({ &row->caption, &row->description, &row->button });
            break;
        default:
            break;
    }
    return list;
}

// Safe to call again with the current index: it then skips the transition but still refreshes
// visibility, layout and, on the library tab, the counts. An index outside the tabs changes
// nothing.
void SettingsDialog::selectTab (int index)
{
    if (index < 0 || index >= tabs.size())
        return;
    std::unique_ptr<ease::StillCapture> still;
    if (auto* parent = getParentComponent(); parent != nullptr && index != tab)
    {
        // The transition covers the card from 75 units down, just under the separator at 74, so
        // header and tabs stay out of it. Adding getX and getY turns the dialog's coordinates into
        // the parent's. It must be created before tab and the visibility change.
        const auto card = cardArea();
        const juce::Rectangle<int> below (getX() + card.getX(), getY() + card.getY() + 75, card.getWidth(),
                                          card.getBottom() - (card.getY() + 75));
        still = std::make_unique<ease::StillCapture> (*parent, below, fadeSeconds);
    }
    tab = index;

    // Every row of every tab first hides, then the current tab's rows show (a
    // component that appears on no tab's list stays hidden).
    for (int t = 0; t < tabs.size(); ++t)
        for (auto* c : componentsOfTab (t))
            c->setVisible (false);
    // componentsOfTab leaves the look row out when showsLook is false, so the loop above would
    // miss it and it would stay visible from construction.
    for (auto* c : { (juce::Component*) &lookCaption, (juce::Component*) &lookText })
        c->setVisible (false);
    for (auto* b : looks)
        b->setVisible (false);
    for (auto* c : componentsOfTab (tab))
        c->setVisible (true);
    for (int t = 0; t < tabs.size(); ++t)
        tabs[t]->setToggleState (t == tab, juce::dontSendNotification);

    // Leaving or re-entering a tab cancels a pending confirmation and clears an old reinstall
    // message.
    factory.reset();
    if (tab == 2)
        refreshCounts();
    // Setting the tab does not change the dialog's size, so the layout has to be requested: the
    // rows and tracks that paint draws depend on the current tab.
    resized();
    repaint();
}

// Compares with the button texts exactly, capitals included: "LIBRARY" selects tab 2, while
// "Library" matches nothing and leaves the tab as it is.
void SettingsDialog::selectTab (const juce::String& name)
{
    for (int t = 0; t < tabs.size(); ++t)
        if (tabs[t]->getButtonText() == name)
        {
            selectTab (t);
            return;
        }
}

//==============================================================================
void SettingsDialog::setInterfaceSize (int percent)
{
    // Lights the button whose percentage is equal; a value not in zoomPercents leaves them all
    // unlit. No notification is sent, so showing the current setting does not report it back as a
    // choice.
    for (int i = 0; i < sizes.size(); ++i)
        sizes[i]->setToggleState (zoomPercents[i] == percent, juce::dontSendNotification);
}

void SettingsDialog::setFrameRate (int choice)
{
    for (int i = 0; i < frameRates.size(); ++i)
        frameRates[i]->setToggleState (i == choice, juce::dontSendNotification);
}

void SettingsDialog::setMouseSensitivity (int choice)
{
    for (int i = 0; i < mice.size(); ++i)
        mice[i]->setToggleState (i == choice, juce::dontSendNotification);
}

void SettingsDialog::setLook (const juce::String& themeId)
{
    for (auto* b : looks)
        b->setToggleState (b->getComponentID() == themeId, juce::dontSendNotification);
}

// Writes state directly instead of calling setState, so the switch follows the outside value
// without firing onComputerKeyboard.
void SettingsDialog::setComputerKeyboard (bool on)
{
    keyboardRow.state = on;
    keyboardRow.refresh();
}

void SettingsDialog::setTrails (bool on)
{
    trails.state = on;
    trails.refresh();
}

// The order of the tests matters: carried is checked first, so 0 of 0 reads as a build without
// sounds, not as a failed save. With 12 carried, 0 written says they could not be saved, 3 gives
// "Wrote 3 of 12", and 12 gives the plain total. The text stays until the factory row is next
// reset.
void SettingsDialog::showFactoryResult (int written, int carried)
{
    juce::String text;
    if (carried <= 0)
        text = "Nothing written: this build carries no factory sounds.";
    else if (written <= 0)
        text = "Nothing written: the factory sounds could not be saved.";
    else if (written < carried)
        text = "Wrote " + juce::String (written) + " of " + juce::String (carried) + " factory sounds; the rest failed.";
    else
        text = "Wrote " + juce::String (written) + (written == 1 ? " factory sound." : " factory sounds.");
    factory.description.setText (text, juce::dontSendNotification);
}

// Counts the patch files of one bank, including those in its subfolders. A missing patch folder or
// bank counts as 0. The noCycles setting keeps a symbolic link that points back up the tree from
// trapping the search.
int SettingsDialog::countPatchFiles (const juce::String& bank)
{
    const auto patches = library::patchFolder();
    // Checked before getChildFile, because a bank name added to an empty path would not name a
    // folder inside the patch folder.
    if (patches.getFullPathName().isEmpty())
        return 0;
    const auto folderOfBank = patches.getChildFile (bank);
    if (! folderOfBank.isDirectory())
        return 0;
    return folderOfBank.findChildFiles (juce::File::findFiles, true, "*.brevalonpatch", juce::File::FollowSymlinks::noCycles)
        .size();
}

// Searches the disk on each call, on the calling thread, so it runs on entering the library tab
// and after a reinstall or rescan, not from paint.
void SettingsDialog::refreshCounts()
{
    readout.factoryCount = countPatchFiles ("Factory");
    readout.userCount = countPatchFiles ("User");
    readout.repaint();
}

//==============================================================================
juce::Rectangle<int> SettingsDialog::cardArea() const
{
    // Centres the fixed-size card in the dialog. Layout, painting, the tab transition and the
    // outside-press test all start from this rectangle, so they agree on where the card is. In a
    // dialog smaller than the card, the origin turns negative and the card overhangs on both
    // sides.
    return { (getWidth() - cardWidth) / 2, (getHeight() - cardHeight) / 2, cardWidth, cardHeight };
}

juce::Rectangle<int> SettingsDialog::cardBounds() const
{
    return cardArea();
}

void SettingsDialog::resized()
{
    const auto card = cardArea();
    const int cx = card.getX(), cy = card.getY();

    close.setBounds (cx + 642, cy + 16, 24, 24);
    title.setBounds (cx + 32, cy + 12, 610, 32);
    // The vertical parts join without gaps: header 0 to 74, separator 74 to 75, rows from 74 for
    // 327 units, footer from 401. The tabs start at 44 and are 30 high, so they end on the
    // separator.
    headerBand = { cx, cy, cardWidth, 74 };
    tabSeparator = { cx, cy + 74, cardWidth, 1 };
    footerBand = { cx, cy + 401, cardWidth, 44 };
    footerLabel.setBounds (cx + 12, cy + 415, 654, 16);

    int x = cx + 12, remaining = 654;
    for (auto* b : tabs)
    {
        const int w = std::min (remaining, 163);
        b->setBounds (x, cy + 44, w, 30);
        x += w;
        remaining -= w;
    }

    // The layout helpers append to these vectors, so they must be emptied first; otherwise the
    // rows of earlier sizes and tabs would still be painted.
    rowAreas.clear();
    trackAreas.clear();
    const auto column = [&] (int columnX, int columnWidth)
    { return RowLayout { columnX, cy + 74, columnWidth, 327, &rowAreas, &trackAreas, true }; };

    if (tab == 0)
    {
        // The helpers take the column by reference, and nextTitledRow advances it before the
        // buttons are placed. The order of these calls is therefore the order of the rows on
        // screen.
        auto full = column (cx + 12, 654);
        layChoices (full, full.nextTitledRow (sizeCaption, sizeText, 0), sizes);
        layChoices (full, full.nextTitledRow (mouseCaption, mouseText, 0), mice);
        if (showsLook())
        {
            const int n = looks.size();
            // Looks stand two to a line, and each line after the first needs 36 more: a gap of 4
            // and a track of 32. Two themes need 0 extra; three or four need 36, leaving 32 + 36 =
            // 68 units for the two tracks.
            auto area = full.nextTitledRow (lookCaption, lookText, ((n + 1) / 2 - 1) * 36);
            for (int line = 0; line * 2 < n; ++line)
            {
                if (line > 0)
                    area.removeFromTop (std::min (4, area.getHeight()));
                const int left = n - line * 2;
                // Each line has its own centred track: with three themes the first is 2 * 120 + 6
                // = 246 wide and the second 126.
                const auto t = full.track (area, std::min (left, 2) * 120 + 6, 32);
                area.removeFromTop (std::min (32, area.getHeight()));
                for (int k = 0; k < std::min (left, 2); ++k)
                    looks[line * 2 + k]->setBounds (t.getX() + 3 + 120 * k + 1, t.getY() + 3, 118, 26);
            }
        }
        layPair (full, full.nextTitledRow (keyboardRow.caption, keyboardRow.description, 0), keyboardRow);
    }
    else if (tab == 1)
    {
        // Two columns of 322 with 10 between them fill the same 654 units as the single column: 12
        // + 322 + 10 = 344, and 344 + 322 = 666.
        auto left = column (cx + 12, 322);
        layChoices (left, left.nextTitledRow (frameRateCaption, frameRateText, 0), frameRates);
        auto right = column (cx + 344, 322);
        layPair (right, right.nextTitledRow (trails.caption, trails.description, 0), trails);
    }
    else if (tab == 2)
    {
        auto left = column (cx + 12, 322);
        const auto t = left.track (left.nextTitledRow (soundsCaption, soundsText, 0), 246, 32);
        readout.setBounds (t.getX() + 3, t.getY() + 3, 240, 26);
        layAction (left, left.nextTitledRow (factory.caption, factory.description, 0), factory);
        auto right = column (cx + 344, 322);
        layAction (right, right.nextTitledRow (rescan.caption, rescan.description, 0), rescan);
        layAction (right, right.nextTitledRow (folder.caption, folder.description, 0), folder);
    }
}

//==============================================================================
void SettingsDialog::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto card = cardArea();
    const auto cardF = card.toFloat();
    const float corner = p.boxCorner;

    // Dims the whole dialog area around the card. The strength is limited to 0..1 and scaled to
    // 0..255, so 0.6 becomes 153; the cast to uint8 selects the withAlpha overload that takes that
    // range.
    g.setColour (p.scrim.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, p.scrimAlpha) * 255.0f)));
    g.fillAll();

    juce::Path cardShape;
    cardShape.addRoundedRectangle (cardF, corner);
    const auto shadowColour = palette::tinted (15, juce::Colours::black.withAlpha ((juce::uint8) 153)).withAlpha ((juce::uint8) 153);
    // Drawn before the card is filled, so the card covers the part of the shadow that falls inside
    // it.
    juce::DropShadow (shadowColour, 18, {}).drawForPath (g, cardShape);

    g.setColour (p.raised);
    g.fillPath (cardShape);
    draw::rim (g, cardF, corner, p.outline, 0);

    {
        // The bands are plain rectangles; the clip keeps their corners from showing outside the
        // card's rounded ones. The saved state lifts the clip again for what follows.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (cardShape);
        g.setColour (p.raised.interpolatedWith (juce::Colours::black, 0.22f));
        g.fillRect (headerBand);
        g.fillRect (footerBand);
    }

    g.setColour (p.outline);
    g.fillRect (tabSeparator);
    g.fillRect (footerBand.getX(), footerBand.getY(), footerBand.getWidth(), 1);

    // Rows go before tracks because the tracks lie on top of them. Outlines are pulled in by half
    // a unit so that a stroke 1 wide stays inside the rectangle.
    for (const auto& r : rowAreas)
    {
        const float c = p.controlCorner + 3.0f;
        g.setColour (p.raised.interpolatedWith (p.textPrimary, 0.05f));
        g.fillRoundedRectangle (r.toFloat(), c);
        g.setColour (p.outline.withMultipliedAlpha (0.7f));
        g.drawRoundedRectangle (r.toFloat().reduced (0.5f), c, 1.0f);
    }
    for (const auto& r : trackAreas)
    {
        const float c = p.controlCorner + 1.5f;
        g.setColour (trackColour());
        g.fillRoundedRectangle (r.toFloat(), c);
        g.setColour (p.outline.withMultipliedAlpha (0.55f));
        g.drawRoundedRectangle (r.toFloat().reduced (0.5f), c, 1.0f);
    }

    // The gear beside the title.
    const juce::Point<float> centre ((float) title.getX() - 9.0f, (float) title.getBounds().getCentreY());
    g.setColour (p.accentWarm);
    // The disc has a radius of 5.04 and the teeth reach from 3.5 to 7 units out, so they overlap
    // it and leave no gap. Eight teeth turn in steps of 45 degrees. The hole is painted last, in
    // the header band's colour, to look cut through.
    g.fillEllipse (juce::Rectangle<float> (10.08f, 10.08f).withCentre (centre));
    for (int k = 0; k < 8; ++k)
    {
        juce::Path tooth;
        tooth.addRoundedRectangle (-1.33f, -7.0f, 2.66f, 3.5f, 0.56f);
        tooth.applyTransform (juce::AffineTransform::rotation ((float) k * juce::MathConstants<float>::pi / 4.0f)
                                  .translated (centre));
        g.fillPath (tooth);
    }
    g.setColour (p.raised.interpolatedWith (juce::Colours::black, 0.22f));
    g.fillEllipse (juce::Rectangle<float> (4.34f, 4.34f).withCentre (centre));
}

// Runs after the children are painted, which puts the tab marker and the theme swatches on top of
// their buttons.
void SettingsDialog::paintOverChildren (juce::Graphics& g)
{
    const auto& p = palette::get();
    auto* current = tab >= 0 && tab < tabs.size() ? tabs[tab] : nullptr;
    if (current != nullptr && current->isVisible())
    {
        const auto font = fonts::tab();
        const auto b = current->getBounds().toFloat();
        // The marker is 22 wider than the text but at least 12 narrower than the tab, so on a tab
        // of 163 it stops at 151.
        const float targetWidth = std::min (font.getStringWidthFloat (current->getButtonText()) + 22.0f, b.getWidth() - 12.0f);
        const float targetLeft = b.getCentreX() - targetWidth / 2.0f;
        float left = targetLeft, right = targetLeft + targetWidth;
        // Without a Levels instance the marker sits straight at its target. Otherwise its two
        // edges are followed separately, under keys 1 and 2, with different rates.
        if (ease::Levels::instance() != nullptr)
        {
            left = ease::follow (this, 1, targetLeft, 0.3f);
            right = ease::follow (this, 2, targetLeft + targetWidth, 0.22f);
        }
        // Since the edges move independently, they can come close or cross on the way; the marker
        // keeps a width of at least 4.
        const float width = std::max (right - left, 4.0f);
        const float y0 = b.getY() + 2.0f, y1 = (float) tabSeparator.getY() - 2.0f;

        g.setGradientFill (juce::ColourGradient (p.accentWarm.withAlpha ((juce::uint8) 0), 0.0f, y0,
                                                 p.accentWarm.withAlpha ((juce::uint8) 33), 0.0f, y1, false));
        g.fillRect (left, y0, width, y1 - y0);
        g.setColour (p.accentWarm.withAlpha ((juce::uint8) 71));
        g.fillRoundedRectangle (left - 2.0f, y1 - 1.5f, width + 4.0f, 5.0f, 2.5f);
        g.setColour (p.accentWarm);
        g.fillRoundedRectangle (left, y1, width, 2.0f, 1.0f);
    }

    const auto themes = theme::table();
    // Button i belongs to theme i because the constructor made them from the same table; both
    // sizes are checked since the table is fetched anew here. Buttons hidden with their tab get no
    // swatch.
    for (int i = 0; i < looks.size() && i < (int) themes.size(); ++i)
    {
        const auto* b = looks[i];
        if (! b->isVisible())
            continue;
        const juce::Rectangle<float> swatch ((float) b->getX() + 6.0f, (float) b->getBounds().getCentreY() - 5.0f, 12.0f, 10.0f);
        const auto& colours = themes[(size_t) i].swatches;
        {
            juce::Graphics::ScopedSaveState save (g);
            juce::Path clip;
            clip.addRoundedRectangle (swatch, 2.5f);
            g.reduceClipRegion (clip);
            // Colour 1 fills the swatch, colour 0 covers its upper 5 units, and colour 2 is a
            // strip from 4.25 to 5.75, centred on the line where they meet.
            g.setColour (juce::Colour (colours[1]));
            g.fillRect (swatch);
            g.setColour (juce::Colour (colours[0]));
            g.fillRect (swatch.withHeight (5.0f));
            g.setColour (juce::Colour (colours[2]));
            g.fillRect (swatch.getX(), swatch.getY() + 4.25f, swatch.getWidth(), 1.5f);
        }
        g.setColour (p.outline);
        g.drawRoundedRectangle (swatch.reduced (0.5f), 2.5f, 1.0f);
    }
}

void SettingsDialog::CountsReadout::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto countFont = fonts::make (16.0f, true, 0.0f, 0);
    const auto wordFont = fonts::make (9.5f, true, 0.025f, 0);
    // Centres the ascent of the large digits in the height and lifts it by 1: with an ascent of 14
    // in 26 units the baseline is at 19. The smaller word uses the same baseline.
    const float baseline = (countFont.getAscent() + (float) getHeight()) / 2.0f - 1.0f;
    const int w = getWidth();

    for (int k = 0; k < 2; ++k)
    {
        const auto count = juce::String (k == 0 ? factoryCount : userCount);
        const juce::String word (k == 0 ? "FACTORY" : "USER");
        const float countWidth = countFont.getStringWidthFloat (count);
        const float wordWidth = wordFont.getStringWidthFloat (word);
        // The middle of each half: in a width of 240 the factory count is centred on 60 and the
        // user count on 180. Number, gap of 6 and word are centred together, so the pair stays in
        // place as the number gains digits.
        const float centre = (float) w / 4.0f + (float) (k * w) / 2.0f;
        const float x = centre - (countWidth + 6.0f + wordWidth) / 2.0f;

        g.setColour (p.textPrimary);
        g.setFont (countFont);
        g.drawSingleLineText (count, juce::roundToInt (x), juce::roundToInt (baseline));
        g.setColour (p.textSecondary);
        g.setFont (wordFont);
        g.drawSingleLineText (word, juce::roundToInt (x + countWidth + 6.0f), juce::roundToInt (baseline));
    }
}

void SettingsDialog::CloseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = palette::get();
    g.setColour (highlighted || down ? p.textPrimary : p.textSecondary);
    draw::cross (g, juce::Rectangle<float> (10.0f, 10.0f).withCentre (getLocalBounds().toFloat().getCentre()), 1.6f);
}

//==============================================================================
bool SettingsDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Escape with Shift, Ctrl or Alt held is left alone. Returning false lets it, like other keys,
    // pass on to the parent component.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        dismiss();
        return true;
    }
    return false;
}

// Presses on the buttons go to those children, so what arrives here is the bare card, which
// ignores it, or the dimmed area around it, which closes the dialog.
void SettingsDialog::mouseDown (const juce::MouseEvent& e)
{
    if (! cardArea().contains (e.getPosition()))
        dismiss();
}
} // namespace brevalon

// Gallery sheets of the whole editor, one for each drawer tab, and of the
// editor's own widgets: the performance wheels, the page rails and the drawer
// tabs with their source strip.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/editor/BrevalonEditor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"

namespace brevalon::gallery
{
namespace
{
    // An editor of its own processor, on the drawer tab given.
    class EditorOnTab : public juce::Component
    {
    public:
        explicit EditorOnTab (int tab)
        {
            // The processor already exists here: its default initialiser runs before the
            // constructor body.
            editor = std::make_unique<BrevalonEditor> (*processor);
            addAndMakeVisible (*editor);
            // Without drawer tabs the selection is skipped and the editor stays on the page it
            // opened with.
            if (auto* tabs = editor->getDrawerTabs())
                tabs->selectTab (tab);
            // Stopped after the tab is chosen, so no timer callback of the editor changes the
            // picture later on.
            editor->stopTimer();
            setSize (editor->getWidth(), editor->getHeight());
        }

        ~EditorOnTab() override
        {
            // The editor goes before the state is touched, so it is no longer there to react to
            // the removal. The processor is still alive here, as members are destroyed after this
            // body. The nullptr means that no undo manager records the change.
            editor.reset();
            processor->parameters.state.removeProperty ("uiDrawerPage", nullptr);
        }

    private:
        // Declared before the editor, which is built on a reference to it and so has to be
        // destroyed first.
        std::unique_ptr<BrevalonProcessor> processor = std::make_unique<BrevalonProcessor>();
        std::unique_ptr<BrevalonEditor> editor;
    };

    // Indexed by drawer tab together with tabTitles: index 2 is "editor-fx" and "Editor: FX". A
    // new tab needs an entry in both arrays and a higher limit in the TabSheets loop.
    const char* const tabSheetNames[] { "editor-mod-sources", "editor-mod-routes", "editor-fx", "editor-pattern",
                                        "editor-routing", "editor-voice", "editor-mix" };
    const char* const tabTitles[] { "Editor: MOD SOURCES", "Editor: MOD ROUTES", "Editor: FX", "Editor: PATTERN",
                                    "Editor: ROUTING", "Editor: VOICE", "Editor: MIX" };

    struct TabSheets
    {
        TabSheets()
        {
            // The lambda holds the tab number by value, because it is called after the loop
            // variable has gone. An editor and its processor are made inside that call, not during
            // registration.
            for (int tab = 0; tab < 7; ++tab)
                registrations.push_back (std::make_unique<Register> (tabSheetNames[tab], tabTitles[tab],
                                                                     [tab] { return std::make_unique<EditorOnTab> (tab); }));
        }
        // Held by pointer, so a registration keeps its address when the vector grows.
        std::vector<std::unique_ptr<Register>> registrations;
    };
    const TabSheets tabSheets;

    //==========================================================================
    std::unique_ptr<juce::Component> wheelSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Performance wheels");
        auto processor = std::make_shared<BrevalonProcessor>();
        // The sheet gets a share of the processor, because one wheel is given a pointer to its
        // rest parameter and the local pointer ends with this function.
        sheet->keep (processor);
        // Null if there is no parameter with this id, hence the check in the loop.
        auto* rest = processor->parameters.getParameter ("modwheel-rest");

        sheet->row ("pitch wheel: centre, bent up, bent down; mod wheel: 0, 0.7, at rest 0.5 with its marks");
        // Index 0 is the pitch wheel and 1 the mod wheel. Values run from 0 to 1, so the pitch
        // wheel is centred at 0.5 and 0.15 is bent well down.
        for (auto [caption, index, value, withRest] :
             { std::tuple { "centre", 0, 0.5f, false }, std::tuple { "up", 0, 1.0f, false }, std::tuple { "down", 0, 0.15f, false },
               std::tuple { "mod 0", 1, 0.0f, false }, std::tuple { "mod 0.7", 1, 0.7f, false },
               std::tuple { "rest 0.5", 1, 0.5f, true } })
        {
            auto wheel = std::make_unique<PerformanceWheel> (index);
            wheel->setValue (value);
            if (withRest && rest != nullptr)
            {
                // The parameter takes its value before the wheel receives it, so the wheel meets
                // it already at 0.5. The cell is the last in the list and the only one with a
                // stored rest.
                rest->setValueNotifyingHost (0.5f);
                wheel->setStoredRest (rest);
            }
            wheel->setSize (18, 48);
            sheet->add (caption, std::move (wheel), Ground::surface);
        }

        sheet->row ("at twice the size");
        for (float value : { 0.5f, 0.85f })
        {
            auto wheel = std::make_unique<PerformanceWheel> (0);
            wheel->setValue (value);
            // Twice the 18 x 48 of the row above in both directions.
            wheel->setSize (36, 96);
            sheet->add ({}, std::move (wheel), Ground::surface);
        }
        sheet->finish();
        return sheet;
    }

    const Register wheelEntry { "performance-wheels", "Performance wheels", wheelSheet };

    //==========================================================================
    std::unique_ptr<juce::Component> railSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Page rails");
        auto processor = std::make_shared<BrevalonProcessor>();
        sheet->keep (processor);

        sheet->row ("one page (no rail), two pages, three pages on the second, hovering a tab");
        {
            auto rail = std::make_unique<ModRoutesBridge> (*processor);
            rail->setSize (300, 150);
            sheet->add ("MOD ROUTES", std::move (rail), Ground::drawer);
        }
        {
            auto rail = std::make_unique<RoutingBridge> (*processor);
            rail->setSize (300, 150);
            sheet->add ("ROUTING", std::move (rail), Ground::drawer);
        }
        {
            auto rail = std::make_unique<MixBridge> (*processor);
            rail->setSize (300, 150);
            // Pages count from 0, so 1 is the second.
            rail->selectPage (1);
            sheet->add ("MIX, second page", std::move (rail), Ground::drawer);
        }
        {
            auto rail = std::make_unique<MixBridge> (*processor);
            rail->setSize (300, 150);
            // Two steps of 26 px down from 11, then 10 px into the tab: y is 11 + 52 + 10 = 73,
            // which lies on the third tab. The rail is sized first, and the numbers must follow
            // any change to its tab layout.
            hover (*rail, { 20.0f, 11.0f + 26.0f * 2.0f + 10.0f });
            sheet->add ("hovering MASTER", std::move (rail), Ground::drawer);
        }
        sheet->finish();
        return sheet;
    }

    const Register railEntry { "page-rails", "Page rails", railSheet };

    //==========================================================================
    std::unique_ptr<juce::Component> tabsSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Drawer tabs and source strip");
        const juce::StringArray texts { "MOD SOURCES", "MOD ROUTES", "FX", "PATTERN", "ROUTING", "VOICE", "MIX" };
        // Each case has a processor of its own: the strip and the handles show
        // the processor's selected source.
        const auto processorSelecting = [&sheet] (const char* source)
        {
            auto processor = std::make_shared<BrevalonProcessor>();
            // A null name stores -1, meaning that no source is selected; it must not reach
            // modSourceIndex(). This happens before the tabs are built on the processor.
            processor->selectedModSource.store (source != nullptr ? modSourceIndex (source) : -1);
            sheet->keep (processor);
            return processor;
        };

        sheet->row ("first tab; FX current with LFO 2 selected; hovering a chip");
        // The casts give the null entries the same type as "lfo2", as the tuples in the list must
        // match. A hovered value of -1 means no chip.
        for (auto [caption, tab, selected, hovered] : { std::tuple { "MOD SOURCES", 0, (const char*) nullptr, -1 },
                                                        std::tuple { "FX, lfo2 selected", 2, "lfo2", -1 },
                                                        std::tuple { "hovering a chip", 6, (const char*) nullptr, 3 } })
        {
            auto processor = processorSelecting (selected);
            auto tabs = std::make_unique<DrawerTabs> (*processor, texts, tab);
            // Set ahead of setSize(), so that layout done on sizing already counts with it.
            tabs->rightReserve = 30;
            tabs->setSize (900, 50);
            if (hovered >= 0)
            {
                // Read after the tabs have their size, as the pointer is placed at the slot's own
                // coordinates. Index 3 is the fourth slot and is not checked against the number of
                // slots.
                const auto& slot = tabs->getStrip().getSlots()[(size_t) hovered];
                hover (tabs->getStrip(), { slot.x, slot.y });
            }
            sheet->add (caption, std::move (tabs), Ground::drawer);
            sheet->row ({});
        }

        sheet->row ("source handles of the macro knobs: idle, selected");
        for (const char* selected : { (const char*) nullptr, "macro2" })
        {
            auto processor = processorSelecting (selected);
            // Just the handle is shown, but it is made from these tabs, so the sheet keeps them
            // alive without displaying them.
            auto tabs = std::make_shared<DrawerTabs> (*processor, texts, 0);
            sheet->keep (tabs);
            // The handle stands for "macro2" in both cells; what differs is whether its processor
            // has that source selected or none.
            auto handle = makeSourceHandle (*tabs, *processor, "macro2");
            handle->setSize (16, 12);
            sheet->add (selected == nullptr ? "idle" : "selected", std::move (handle), Ground::surface);
        }
        sheet->finish();
        return sheet;
    }

    const Register tabsEntry { "drawer-tabs", "Drawer tabs and source strip", tabsSheet };
} // namespace
} // namespace brevalon::gallery

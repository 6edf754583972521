/*
 * Checks a language-aware text comparison and the one-time sort of a menu's children by name.
 * Pairs and a word list test the comparison itself; the menu test then sets the sort flag, steps,
 * and looks at child order, a world position and the cleared flag.
 */
#include <algorithm>

#include "MenuFixture.h"
#include "toolkit/TextOrder.h"

namespace gz::test {

TEST(MenuTextOrder, ComparesByBaseLetterThenDiacriticThenCase) {
    struct Case {
        const char* before;
        const char* after;
    };
    // The levels apply to the whole word in turn: żaba precedes zebra since a < e outranks the
    // mark on the first letter, and aB precedes Ab since the first case difference decides. ß
    // compares as ss, so the trailing 1 makes strasse1 the later word.
    const Case cases[] = {
        {"A", "B"},        {"a", "B"},     {"B", "c"},       // case never separates words
        {"10", "2"},       {"1", "10"},    {"10 kot", "9"},  // digits as text; prefix first
        {" a", "a"},       {"_x", "0"},    {"9", "a"},       // symbols, digits, letters
        {"a", "ą"},        {"ą", "b"},     {"ąb", "ac"},     // the mark only breaks ties
        {"l", "ł"},        {"ła", "lb"},   {"zebra", "źrebak"},
        {"żaba", "zebra"}, {"s", "ś"},     {"e", "é"},
        {"o", "ó"},        {"n", "ń"},     {"c", "ć"},
        {"a", "A"},        {"ą", "Ą"},     {"ab", "Ab"},  // lowercase before uppercase
        {"aB", "Ab"},      {"kot", "Kot"}, {"straße", "strasse1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " < " + c.after);
        EXPECT_LT(compareCultureText(c.before, c.after), 0);
        // The swapped call must change sign, as sorting needs a consistent order.
        EXPECT_GT(compareCultureText(c.after, c.before), 0);
    }
    EXPECT_EQ(compareCultureText("Łódź", "Łódź"), 0);
    EXPECT_EQ(compareCultureText("", ""), 0);
    EXPECT_LT(compareCultureText("", "a"), 0);
}

TEST(MenuTextOrder, SortsPolishWordsLikeADictionary) {
    std::vector<std::string> words{"żółw", "Zebra", "łódź", "lis", "Ćma", "cebula", "ąb", "Ala", "10", "2", "ala"};
    std::stable_sort(words.begin(), words.end(), cultureTextLess);
    std::vector<std::string> want{"10", "2", "ąb", "ala", "Ala", "cebula", "Ćma", "lis", "łódź", "Zebra", "żółw"};
    EXPECT_EQ(words, want);
}

using MenuSort = MenuFixture;

TEST_F(MenuSort, OneShotSortReordersChildrenByNameKeepingWorldPlacement) {
    auto* m = makeMenu<VelMenuBase>({6, 2}, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
    const char* names[] = {"B", "a", "10", "C", "2", "a"};
    Node* container = m->getContainer();
    for (size_t i = 0; i < 6; ++i) {
        Node* n = container->child(i);
        n->name = names[i];
        // The original index tells the two entries named "a" apart after the sort.
        n->get<VelMenuItem>()->id = std::to_string(i);
        n->transform.setLocalPosition({static_cast<float>(i), 0, 0});
    }
    // Makes world and local x differ: C, at local 3, must remain at world 3.25.
    container->transform.setLocalPosition({0.25f, 0, 0});
    step();
    EXPECT_EQ(container->child(0)->name, "B");  // nothing happens without the request

    m->sortItems = true;
    step();
    EXPECT_FALSE(m->sortItems);
    std::vector<std::string> order, ids;
    for (auto& ch : container->children()) {
        order.push_back(ch->name);
        ids.push_back(ch->get<VelMenuItem>()->id);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"10", "2", "a", "a", "B", "C"}));
    EXPECT_EQ(ids, (std::vector<std::string>{"2", "4", "1", "5", "0", "3"}));  // equal names keep their order
    EXPECT_EQ(container->findChild("C")->transform.position().xy(), Vec2(3.25f, 0));

    m->sortItemsByName();  // the request was consumed: this does nothing
    // Puts "10" last, out of order, so a second sort would show by moving it back to the front.
    container->child(0)->setSiblingIndex(5);
    m->sortItemsByName();
    EXPECT_EQ(container->child(5)->name, "10");
}

}  // namespace gz::test

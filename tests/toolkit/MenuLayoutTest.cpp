/*
 * Checks where rows, columns and grids place their entries and how far the container may be
 * dragged. A table of cases compares container-local centres and drag limits with worked values;
 * the later tests drag a standing menu or change its padding or pictures and read the outcome.
 * Settings are written after the menu component already exists, so each test steps the engine
 * before it reads a position. Expected values are measured from the centre of the collider.
 */
#include "MenuFixture.h"
#include "toolkit/VelMenuColumnsAndRows.h"
#include "toolkit/VelMenuHorizontal.h"
#include "toolkit/VelMenuVertical.h"

namespace gz::test {

using MenuLayout = MenuFixture;

namespace {

// Row and GridRows scroll along x, Column and GridColumns along y; the expected scroll flags
// follow from this split.
enum class Kind { Row, Column, GridColumns, GridRows };

struct LayoutCase {
    const char* name;
    Kind kind;
    // When set, padding is the distance between neighbouring centres. Otherwise it is the gap
    // between edges: widths 1 and 2 with padding 0.5 put the centres 0.5 + 0.5 + 1 = 2 apart.
    bool fixedPitch;  // OnlyPaddingValue for rows and columns
    std::vector<Vec2> items;
    float padding;  // rows and columns
    Vec2 cell;      // grids
    // Entries per line for GridColumns, but the number of lines for GridRows: seven entries with k
    // = 2 make a row of four above a row of three.
    int32_t k;      // grids
    Vec2 collider;
    // Margin at both ends of the scroll axis. In the fixed-pitch row the left edge is -1.5, so
    // 0.25 puts the first centre at -1.25; the last one, at 2.75, can be dragged 1.5 left to 1.25,
    // again 0.25 inside the edge.
    float sep;
    std::vector<Vec2> centres;
    // Range of the container's position. Entries of 1, 2 and 1 with two gaps of 0.5 take 5 units;
    // a collider 3 wide leaves 2 over, so x runs from -2 to 0.
    Rect limit;  // min x, min y, max x, max y
};

std::vector<Vec2> units(size_t n, Vec2 size = {1, 1}) { return std::vector<Vec2>(n, size); }

}  // namespace

TEST_F(MenuLayout, PlacesItemsAndLimitsTheDrag) {
    const LayoutCase cases[] = {
        {"row edge to edge",
         Kind::Row,
         false,
         {{1, 1}, {2, 1}, {1, 1}},
         0.5f,
         {},
         0,
         {3, 1},
         0,
         {{-1, 0}, {1, 0}, {3, 0}},
         {-2, 0, 0, 0}},
        {"row at a fixed pitch puts the first centre on the margin",
         Kind::Row,
         true,
         units(5),
         1,
         {},
         0,
         {3, 1},
         0.25f,
         {{-1.25f, 0}, {-0.25f, 0}, {0.75f, 0}, {1.75f, 0}, {2.75f, 0}},
         {-1.5f, 0, 0, 0}},
        {"row that fits cannot scroll",
         Kind::Row,
         false,
         units(2),
         0.5f,
         {},
         0,
         {4, 1},
         0,
         {{-1.5f, 0}, {0, 0}},
         {0, 0, 0, 0}},
        {"column at a fixed pitch puts the first top edge on the margin",
         Kind::Column,
         true,
         units(3),
         1,
         {},
         0,
         {1, 2},
         0,
         {{0, 0.5f}, {0, -0.5f}, {0, -1.5f}},
         {0, 0, 0, 1}},
        {"column edge to edge with margins",
         Kind::Column,
         false,
         {{1, 1}, {1, 0.5f}},
         0.25f,
         {},
         0,
         {1, 1},
         0.1f,
         {{0, -0.1f}, {0, -1.1f}},
         {0, 0, 0, 0.95f}},
        {"column that fits cannot scroll",
         Kind::Column,
         false,
         units(2),
         0,
         {},
         0,
         {1, 3},
         0,
         {{0, 1}, {0, 0}},
         {0, 0, 0, 0}},
        {"grid of three columns",
         Kind::GridColumns,
         false,
         units(7),
         0,
         {1, 1},
         3,
         {3, 2},
         0,
         {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}, {-1, -1}},
         {0, 0, 0, 0}},
        {"grid of three columns overflowing",
         Kind::GridColumns,
         false,
         units(7),
         0,
         {1, 1},
         3,
         {3, 1},
         0.5f,
         {{-1, 0}, {0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, -2}},
         {0, 0, 0, 2}},
        {"grid of two rows",
         Kind::GridRows,
         false,
         units(7),
         0,
         {1, 1},
         2,
         {3, 2},
         0,
         {{-1.5f, 0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {1.5f, 0.5f}, {-1.5f, -0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}},
         {-1, 0, 0, 0}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        VelMenuBase* m = nullptr;
        bool horizontal = c.kind == Kind::Row || c.kind == Kind::GridRows;
        switch (c.kind) {
            case Kind::Row: {
                auto* r = makeMenu<VelMenuHorizontal>(c.collider, c.items);
                r->paddingType = c.fixedPitch ? VelMenuHorizontal::MenuItemPaddingType::OnlyPaddingValue
                                              : VelMenuHorizontal::MenuItemPaddingType::ItemRendererSize;
                r->padding = c.padding;
                m = r;
                break;
            }
            case Kind::Column: {
                auto* v = makeMenu<VelMenuVertical>(c.collider, c.items);
                v->paddingType = c.fixedPitch ? VelMenuVertical::MenuItemPaddingType::OnlyPaddingValue
                                              : VelMenuVertical::MenuItemPaddingType::ItemRendererSize;
                v->padding = c.padding;
                m = v;
                break;
            }
            case Kind::GridColumns:
            case Kind::GridRows: {
                auto* g = makeMenu<VelMenuColumnsAndRows>(c.collider, c.items);
                g->menuType = c.kind == Kind::GridRows ? VelMenuColumnsAndRows::MenuType::Horizontal
                                                       : VelMenuColumnsAndRows::MenuType::Vertical;
                g->maxItemsCountInLine = c.k;
                g->padding = c.cell;
                m = g;
                break;
            }
        }
        m->startEndPadding = c.sep;
        step(2);

        ASSERT_EQ(m->getContainer()->childCount(), c.centres.size());
        for (size_t i = 0; i < c.centres.size(); ++i) {
            Vec2 p = localXY(item(m, i));
            EXPECT_NEAR(p.x, c.centres[i].x, 1e-5f) << "item " << i;
            EXPECT_NEAR(p.y, c.centres[i].y, 1e-5f) << "item " << i;
        }
        VelDragg* drag = m->getDragg();
        ASSERT_NE(drag, nullptr);
        Rect limit = drag->getPropertyLimit();
        EXPECT_NEAR(limit.x, c.limit.x, 1e-5f);
        EXPECT_NEAR(limit.y, c.limit.y, 1e-5f);
        // Width and height hold upper bounds here, not extents. Columns scroll by moving up, so
        // their overflow shows in height.
        EXPECT_NEAR(limit.width, c.limit.width, 1e-5f);
        EXPECT_NEAR(limit.height, c.limit.height, 1e-5f);
        // Holds for content that fits too: the drag stays limited, to a range of zero.
        EXPECT_TRUE(drag->limited);
        EXPECT_EQ(drag->scrolledX, horizontal);
        EXPECT_EQ(drag->scrolledY, !horizontal);
        dropMenu();
    }
}

TEST_F(MenuLayout, GridRelaysOutInTheFrameItsPaddingChangesAndResizesItsHitCells) {
    auto* g = makeMenu<VelMenuColumnsAndRows>({5, 3}, units(4, {0.5f, 0.5f}));
    g->maxItemsCountInLine = 2;
    g->collideType = VelMenuBase::CollideType::SquareFromColumnAndRow;
    step();
    // Two columns one unit apart straddle x = 0, so the second stands at 0.5; the first line's
    // centre lies on the collider's top edge, 3 / 2 = 1.5.
    EXPECT_EQ(localXY(item(g, 1)), Vec2(0.5f, 1.5f));
    tapAt({0.95f, 1.2f});  // outside the entry's picture, inside its 1 x 1 cell
    EXPECT_TRUE(entry(g, 1)->selected);

    // The columns move to -1 and 1, and entry 1's cell now spans x from 0 to 2.
    g->padding = {2, 1};
    step();
    EXPECT_EQ(localXY(item(g, 1)), Vec2(1, 1.5f));
    EXPECT_EQ(localXY(item(g, 2)), Vec2(-1, 0.5f));
    EXPECT_EQ(g->getColumnAndRowPadding(), Vec2(2, 1));
    // Clears the earlier selection, so the last check depends on the second tap.
    g->unselectAllItems();
    tapAt({1.9f, 1.2f});  // only inside the widened cell
    EXPECT_TRUE(entry(g, 1)->selected);
}

TEST_F(MenuLayout, RowScrollsOnlyAsFarAsItOverflows) {
    // Entries 1, 2 and 1 wide, 0.5 apart, in a collider 3 wide: 2 units of overflow.
    auto* r = makeMenu<VelMenuHorizontal>({3, 1}, {{1, 1}, {2, 1}, {1, 1}});
    r->padding = 0.5f;
    step();
    Node* container = r->getContainer();

    // Pulls right from the start position, where the upper limit of 0 allows no travel.
    shell->drag(screen({0, 0}), screen({1.5f, 0.5f}), 6);
    step(60);
    EXPECT_EQ(localXY(container), Vec2(0, 0));

    // Pulls 4 units left, twice the overflow, with some vertical travel that a row must ignore.
    shell->drag(screen({1, 0}), screen({-3, 0.5f}), 8);
    step(120);
    EXPECT_NEAR(container->transform.localPosition().x, -2, 1e-4f);
    EXPECT_EQ(container->transform.localPosition().y, 0);

    // A press that scrolls does not select; positions inside the container are untouched.
    EXPECT_FALSE(entry(r, 1)->selected);
    EXPECT_EQ(localXY(item(r, 2)), Vec2(3, 0));
}

TEST_F(MenuLayout, NewItemPictureRelaysOutTheMenu) {
    auto* r = makeMenu<VelMenuHorizontal>({4, 1}, units(2));
    step();
    EXPECT_EQ(localXY(item(r, 1)), Vec2(-0.5f, 0));
    // The collider's left edge is -2: a picture 2 wide centres at -1 and ends at 0, which pushes
    // the unit entry beside it to 0.5.
    item(r, 0)->get<SpriteRenderer>()->setSprite(block({2, 1}));
    step();
    EXPECT_EQ(localXY(item(r, 0)), Vec2(-1, 0));
    EXPECT_EQ(localXY(item(r, 1)), Vec2(0.5f, 0));
}

namespace {
// Counts layout passes and still runs the real one, so the final positions can be compared as
// well.
class CountingRow : public VelMenuHorizontal {
public:
    int layouts = 0;
    void updateView() override {
        ++layouts;
        VelMenuHorizontal::updateView();
    }
};
}  // namespace

// A page whose entries all get their pictures in one frame (a sticker folder loading) lays out
// once in that frame, not once per entry, and ends where a menu built with those pictures stands.
TEST_F(MenuLayout, PicturesChangingInOneFrameLayTheMenuOutOnce) {
    const size_t n = 50;
    auto* r = makeMenu<CountingRow>({4, 1}, units(n));
    step();
    // Drops the passes made while the menu was built.
    r->layouts = 0;
    for (size_t i = 0; i < n; ++i) item(r, i)->get<SpriteRenderer>()->setSprite(block({2, 1}));
    step();
    EXPECT_EQ(r->layouts, 1);
    std::vector<Vec2> got;
    for (size_t i = 0; i < n; ++i) got.push_back(localXY(item(r, i)));
    dropMenu();

    // Built with the wide pictures from the start; exact equality shows that no old width survives
    // in the relaid row.
    auto* fresh = makeMenu<VelMenuHorizontal>({4, 1}, units(n, {2, 1}));
    step();
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(got[i], localXY(item(fresh, i))) << i;
}

}  // namespace gz::test

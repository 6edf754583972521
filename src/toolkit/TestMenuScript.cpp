/*
 * Turns three menu item events into log lines through one shared helper; describe() publishes the
 * handlers by name so that events can be bound to them.
 */
#include "toolkit/TestMenuScript.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "toolkit/VelMenuItem.h"

namespace gz {

namespace {

// A null item logs nothing. Checking a selected item with id "a" gives "Check - Id: a, selected:
// True".
void logItem(const char* what, const VelMenuItem* item) {
    if (!item) return;
    Log::line(std::string(what) + " - Id: " + item->id + ", selected: " + (item->selected ? "True" : "False"));
}

}  // namespace

void TestMenuScript::describe(TypeInfo<TestMenuScript>& t) {
    t.method("itemCheck", &TestMenuScript::itemCheck)
        .method("itemUncheck", &TestMenuScript::itemUncheck)
        .method("itemActivate", &TestMenuScript::itemActivate);
}

void TestMenuScript::itemCheck(VelMenuItem* item) { logItem("Check", item); }
void TestMenuScript::itemUncheck(VelMenuItem* item) { logItem("Uncheck", item); }
void TestMenuScript::itemActivate(VelMenuItem* item) { logItem("Activate", item); }

}  // namespace gz

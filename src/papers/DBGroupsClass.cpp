#include "papers/DBGroupsClass.h"

// The category query runs once the store layer is in place; until then the table is empty.
DBGroupsClass::DBGroupsClass() = default;

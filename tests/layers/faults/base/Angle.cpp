#include <vector>
#include <store/Store.h>

#include "json/text.h"

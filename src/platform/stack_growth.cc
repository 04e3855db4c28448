#include "platform/stack_growth.h"

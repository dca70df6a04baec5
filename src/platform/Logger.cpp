#include "platform/Logger.h"
Logger logger;

#pragma once

// The only place libcurl's header enters the code. Include this from .cpp files of this
// folder only: no header of the layer exposes a libcurl type, so callers never see one.
#include <curl/curl.h>

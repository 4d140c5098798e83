// The editor's own view link table.
#pragma once
#include "store/view_link.h"

const ViewLink& EditorViewLink();

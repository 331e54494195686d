#pragma once

#include <QIcon>

// The application icon: a 64×64 lorry, painted anew at every call.
QIcon create_icon();

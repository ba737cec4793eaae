#pragma once

#include <QString>

// Row identifier shared with the server as merge key: "ZEV" + prefix + epoch ms + 4 random chars.
QString newIu(const QString& prefix = {});

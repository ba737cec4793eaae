#pragma once

#include <QString>

// Row identifier shared with the server as merge key: "ZEV" + prefix + epoch ms + 4 random chars.
QString newIu(const QString& prefix = {});
// Four random characters, as newIu ends with: for merge keys built elsewhere from the clock.
QString queueIu();

#pragma once

#include <QString>

// Row identifier shared with the server as merge key: "ZEV" + prefix + epoch ms + 4 random chars.
QString newIu(const QString& prefix = {});
// Four random characters, as newIu ends with: for merge keys built elsewhere from the clock.
QString queueIu();
// The epoch in microseconds, each call on this device later than the one before (a millisecond clock
// would give one value to a whole burst of rows).
qint64 microUnique();
// Its last 12 digits.
QString iuMicro12();

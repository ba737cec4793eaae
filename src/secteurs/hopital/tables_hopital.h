#pragma once

#include <QString>

// A hospital identifier: the prefix ("P", "UH", "FS", "BS" or none), the local time as 14 digits
// and a random tail that no other identifier of this device got in the same second.
QString identifiantHopital(const QString& prefixe = {});

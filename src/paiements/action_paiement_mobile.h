#pragma once

#include <qcoro/qcorotask.h>
#include <QMetaType>
#include <functional>

// What the mobile-money payment screen runs once the gateway confirms the payment: it records the
// sale and answers whether it did. The opener passes it in the page arguments under "onFinalize",
// so that the payment screen links none of its openers' libraries.
using ActionPaiementMobile = std::function<QCoro::Task<bool>()>;
Q_DECLARE_METATYPE(ActionPaiementMobile)

#pragma once

#include <qcoro/qcorotask.h>
#include <QMetaType>
#include <functional>

// What the mobile-money payment screen runs once the gateway confirms the payment: it records the
// sale and answers whether it did. The opener passes it in the page arguments under "onFinalize",
// so that neither screen links the other's library.
using ActionPaiementMobile = std::function<QCoro::Task<bool>()>;
Q_DECLARE_METATYPE(ActionPaiementMobile)

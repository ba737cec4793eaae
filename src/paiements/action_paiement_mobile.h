#pragma once

#include <qcoro/qcorotask.h>
#include <QMetaType>
#include <QString>
#include <functional>

// What the mobile-money payment screen runs once the gateway confirms the payment: it records the
// sale (or the parking exit) and answers whether it did. It gets the amount and the currency the
// gateway took ("FC", "USD"...), which the payer may have changed on the screen. The opener passes
// it in the page arguments under "onFinalize", so that the payment screen links none of its
// openers' libraries.
using ActionPaiementMobile = std::function<QCoro::Task<bool>(double montant, QString devise)>;
Q_DECLARE_METATYPE(ActionPaiementMobile)

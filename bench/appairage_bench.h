#pragma once
// The benches' devices pair with the post's local-network service as a device does: through its
// route, with the code the post shows.
#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <cstdio>

#include "auth/preferences_protegees.h"
#include "succursales/appairage_reseau_local.h"
#include "vente/ventes_client_service.h"

namespace {
// This process's client paired with `base` (the code given, else the one this process's post shows);
// gives the token for requests written by hand.
QCoro::Task<QByteArray> appairerBench(QString base, QString code = {}) {
  const QString echec =
      co_await reseauLocalClient::appairer(base, code.isEmpty() ? appairageReseauLocal::code() : code);
  if (!echec.isEmpty()) std::printf("appairage refusé : %s\n", qPrintable(echec));
  co_return PreferencesProtegees::lire(PreferencesProtegees::kJetonServeurLocal).value_or(QString()).toLatin1();
}
}  // namespace

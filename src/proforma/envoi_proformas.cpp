#include "proforma/envoi_proformas.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/preferences_store.h"

namespace envoiProformas {
QCoro::Task<ResultatEnvoiManuel> envoiProformas() {
  auto& prefs = PreferencesStore::instance();
  const QString idm = prefs.texte(QStringLiteral("idm")), idSuc = prefs.texte(QStringLiteral("idsuc"));
  EnvoiManuel e;
  e.table = QStringLiteral("proforma");
  e.selection = QStringLiteral("idm = ? AND id_suc = ? AND etat = 'no'");
  e.arguments = {idm, idSuc};
  e.chemin = QStringLiteral("/meruva/mob/sync_proformas.php");
  e.champ = QStringLiteral("proformas");
  e.autresChamps = {{QStringLiteral("idm"), idm}, {QStringLiteral("idsuc"), idSuc}};
  e.tranche = 0;
  e.delaiMs = kDelaiMs;
  // The copy sent here is not the one the other devices pull: marked sent, a saved pro forma would
  // never reach them, and the next reception would bring back its open basket.
  e.marquer = false;
  ResultatEnvoiManuel r;
  try {
    r = co_await envoiManuel::envoyer(e);
  } catch (const std::exception& ex) {
    r.issue = ResultatEnvoiManuel::Issue::Echec;
    r.message = texteErreur(ex);
  }
  switch (r.issue) {
    case ResultatEnvoiManuel::Issue::Rien:
      qInfo().noquote() << QStringLiteral("Aucune donnée à synchroniser !");
      break;
    case ResultatEnvoiManuel::Issue::Refuse:
      qInfo().noquote() << (r.statutHttp == 200
                                ? r.message
                                : QStringLiteral("Erreur serveur : ") + QString::number(r.statutHttp));
      break;
    case ResultatEnvoiManuel::Issue::Echec:
      qInfo().noquote() << QStringLiteral("Erreur envoi proformas : ") + r.message;
      break;
    case ResultatEnvoiManuel::Issue::Envoye:
      break;
  }
  co_return r;
}
}  // namespace envoiProformas

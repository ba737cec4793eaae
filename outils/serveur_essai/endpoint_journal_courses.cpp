#include <QJsonArray>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/serveur_http.h"
#include "secteurs/transport/journal_courses_service.h"
#include "serveur_essai/endpoint_transport.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
QJsonObject montantsEJC(const QMap<QString, double>& m) {
  QJsonObject o;
  for (auto it = m.begin(); it != m.end(); ++it) o.insert(it.key(), it.value());
  return o;
}
}  // namespace

// The trip log of the period by the device's own rules, over the firm's pushed trips, sale lines and
// expenses.
ReponseHttp journalCoursesEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QDate debut = QDate::fromString(r.valeur(QStringLiteral("date_debut")), QStringLiteral("yyyy-MM-dd"));
  const QDate fin = QDate::fromString(r.valeur(QStringLiteral("date_fin")), QStringLiteral("yyyy-MM-dd"));
  if (!debut.isValid() || !fin.isValid())
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                                         {QStringLiteral("message"), QStringLiteral("Période invalide")}});
  return serveur.avecBase([&](ConnexionSqlite& b) -> ReponseHttp {
    QJsonArray courses;
    const lignes_poussees_essai::DevantLesTables devant(b, {QStringLiteral("tr_courses_transport")});
    transport_essai::vuesVentesDepenses(b);
    for (const CourseJournal& c :
         JournalCoursesService::lireLocal(b, QStringLiteral("tr_"), r.valeur(QStringLiteral("idm")),
                                          r.valeur(QStringLiteral("id_suc")), debut, fin))
      courses << QJsonObject{{QStringLiteral("numero_course"), c.numero},
                             {QStringLiteral("destination"), c.destination},
                             {QStringLiteral("chauffeur"), c.chauffeur},
                             {QStringLiteral("bus"), c.bus},
                             {QStringLiteral("devise"), c.devise},
                             {QStringLiteral("km_depart"), c.kmDepart},
                             {QStringLiteral("km_retour"), c.kmRetour},
                             {QStringLiteral("date_depart"), c.dateDepart},
                             {QStringLiteral("date_retour"), c.dateRetour},
                             {QStringLiteral("statut"), c.statut},
                             {QStringLiteral("recettes"), montantsEJC(c.recettes)},
                             {QStringLiteral("depenses"), montantsEJC(c.depenses)}};
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                         {QStringLiteral("courses"), courses}});
  });
}

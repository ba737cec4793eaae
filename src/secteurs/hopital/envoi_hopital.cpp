/*
 * Posts one hospital table of the current firm and branch to the server and reports the outcome.
 * The constants hold what differs between tables; envoyer combines one of them with the common
 * request, hands it to envoiManuel and turns a standard exception into a failed result. A success
 * is announced on the screen, anything else goes to the log through texteEchec.
 */
#include "secteurs/hopital/envoi_hopital.h"

#include <QDebug>
#include <QWidget>

#include "core/erreur.h"
#include "core/preferences_store.h"
#include "ui/avis.h"

namespace envoisHopital {
// clang-format off
const EnvoiHopital kPatients{"patients", "sync_patients.php", "patients",
                             "Patients synchronisés en ligne avec succès !"};
const EnvoiHopital kConsultations{"consultations", "sync_consultations.php", "consultations",
                                  "Consultations synchronisées en ligne avec succès !"};
// The local table and the form field need not share a name: rows of admissionHopital are posted
// under "admissions".
const EnvoiHopital kAdmissions{"admissionHopital", "sync_admissions_hopital.php", "admissions",
                               "Admissions hospitalières synchronisées en ligne avec succès !"};
const EnvoiHopital kMedecins{"medecins", "sync_medecins.php", "medecins",
                             "Médecins synchronisés en ligne avec succès !"};
const EnvoiHopital kPersonnels{"personnelsHopital", "sync_personnels_hopital.php", "personnels",
                               "Personnels hospitaliers synchronisés en ligne avec succès !"};
const EnvoiHopital kChambres{"chambresHopital", "sync_chambres_hopital.php", "chambres",
                             "Chambres d'hôpital synchronisées en ligne avec succès !"};
const EnvoiHopital kSoins{"soins", "sync_soins.php", "soins", "Soins synchronisés en ligne avec succès !"};
const EnvoiHopital kFactures{"facturepatient", "sync_factures_patient.php", "factures",
                             "Factures patient synchronisées en ligne avec succès !"};
const EnvoiHopital kLitiges{"litigeHopital", "sync_litiges_hopital.php", "litiges",
                            "Litiges hospitaliers synchronisés en ligne avec succès !"};
// clang-format on

QString texteEchec(const ResultatEnvoiManuel& r) {
  switch (r.issue) {
    case ResultatEnvoiManuel::Issue::Envoye:
      return {};
    case ResultatEnvoiManuel::Issue::Rien:
      return QStringLiteral("Aucune donnée à synchroniser !");
    case ResultatEnvoiManuel::Issue::Refuse:
      // A refusal that arrives with status 200 is explained by the result's message; with another
      // status the number is shown instead, 500 giving "Erreur serveur : 500".
      if (r.statutHttp != 200) return QStringLiteral("Erreur serveur : ") + QString::number(r.statutHttp);
      return r.message;
    case ResultatEnvoiManuel::Issue::Echec:
      break;
  }
  return r.message;
}

QCoro::Task<ResultatEnvoiManuel> envoyer(const EnvoiHopital& envoi, QPointer<QWidget> ecran,
                                         std::function<void(bool)> occupe) {
  auto& prefs = PreferencesStore::instance();
  const QString idm = prefs.texte(QStringLiteral("idm"));
  const QString idSuc = prefs.texte(QStringLiteral("idsuc"));
  // `envoi` is a reference, so the notice is copied now and the other fields are read before the
  // co_await; nothing depends on it after the suspension.
  const QString avis = QString::fromUtf8(envoi.avis);
  if (occupe && ecran) occupe(true);

  EnvoiManuel e;
  e.table = QString::fromUtf8(envoi.table);
  e.selection = QStringLiteral("idm = ? AND id_suc = ?");
  e.arguments = {idm, idSuc};
  e.chemin = QStringLiteral("/meruva/mob/") + QString::fromUtf8(envoi.chemin);
  e.champ = QString::fromUtf8(envoi.champ);
  e.autresChamps = {{QStringLiteral("idm"), idm}, {QStringLiteral("idsuc"), idSuc}};
  e.tranche = 0;
  e.delaiMs = 10000;
  e.marquer = false;
  ResultatEnvoiManuel r;
  // Caught here so that the code below still runs: an exception passing through would skip
  // occupe(false) and leave the caller's screen busy.
  try {
    r = co_await envoiManuel::envoyer(std::move(e));
  } catch (const std::exception& ex) {
    r.issue = ResultatEnvoiManuel::Issue::Echec;
    r.message = texteErreur(ex);
  }
  if (r.envoye()) {
    if (ecran) Avis::info(avis, 4000, ecran->window());
  } else {
    qInfo().noquote() << texteEchec(r);
  }
  if (occupe && ecran) occupe(false);
  co_return r;
}
}  // namespace envoisHopital

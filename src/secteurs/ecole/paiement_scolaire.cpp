/*
 * Carries a school fee payment from the cashier's entry to a recorded sale. horodater gives the
 * payment its identity, classeEtSection finds the class for the year paid, ligneVente builds the
 * row, and ecrireAvecTotal writes it either on the server or, when offline, locally after the
 * ceiling checks. enregistrerCaisse chains these steps for a desk payment, then starts the
 * parent's notice and leaves the receipt data. The Horodatage must be made once per payment and
 * reused on a retry, since both the invoice number and the iu come from it.
 */
#include "secteurs/ecole/paiement_scolaire.h"

#include <QDebug>
#include <QJsonObject>

#include "core/annee_scolaire.h"
#include "core/comptes_paiement.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/iu_util.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/seconde_unique.h"
#include "core/taches.h"
#include "core/transmission_recu.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/notif_paiement_ecole.h"
#include "secteurs/ecole/registre_local_service.h"
#include "vente/service_produit_en_attente.h"

namespace {
bool factureConnueLocalement(const QString& facture) {
  try {
    return !DatabaseService::instance()
                .rawQuery(QStringLiteral("SELECT 1 AS x FROM ventes WHERE facture = ? LIMIT 1"), {facture})
                .isEmpty();
  } catch (const std::exception&) {
    return false;  // an unreadable table cannot hold the number either
  }
}
}  // namespace

// Matches by substring and ignores case, so account names with extra words still count: "Orange
// Money 2" contains "orange" and gives true, while "Cash" or an empty mode gives false.
bool PaiementScolaire::estModeMobileMoney(const QString& mode) {
  static const char* const mots[] = {"mpesa",        "m-pesa",      "m pesa",    "orange",
                                     "airtel",       "africell",    "afrimoney", "momo",
                                     "mobile money", "mobilemoney", "illico",    "moov"};
  const QString m = mode.toLower();
  for (const char* mot : mots)
    if (m.contains(QLatin1String(mot))) return true;
  return false;
}

// An empty account list falls back to Cash, but a failed read returns the caller's previous list,
// so an error does not wipe the choices already offered.
QStringList PaiementScolaire::modesPaiement(const QStringList& precedents) {
  try {
    const QStringList modes = comptesPaiement::noms(preference::texte(QStringLiteral("idm")));
    return modes.isEmpty() ? QStringList{QStringLiteral("Cash")} : modes;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement modes paiement: ") + texteErreur(e);
    return precedents;
  }
}

// A missing part still leaves its space: nom "A", no postnom and prenom "B" give "A  B" with two
// spaces. An entirely empty pupil therefore gives two spaces, not an empty string.
QString PaiementScolaire::nomComplet(const Row& apprenant) {
  return apprenant.value(QStringLiteral("nom")).toString() + QLatin1Char(' ') +
         apprenant.value(QStringLiteral("postnom")).toString() + QLatin1Char(' ') +
         apprenant.value(QStringLiteral("prenom")).toString();
}

lecteurNombre::MontantSaisi PaiementScolaire::montantSaisi(const QString& texte) {
  // A readable number that is not positive, such as 0 or -5, gets its own message. Text that does
  // not read as a number falls through to the general check below. The comparison is made in
  // centimes, so an amount too small to make one is refused as well.
  if (const std::optional<double> v = lecteurNombre::lire(texte); v && montants::centimes(*v) <= 0) {
    lecteurNombre::MontantSaisi refus;
    refus.refus = QStringLiteral("Montant doit être supérieur à 0");
    return refus;
  }
  return lecteurNombre::montant(texte, QStringLiteral("Montant"));
}

PaiementScolaire::Horodatage PaiementScolaire::horodater(const QDateTime& maintenant) {
  // The invoice number has one-second resolution: a number already in the table is skipped too.
  const QDateTime t = secondeUnique(QStringLiteral("paiement scolaire"), maintenant, [](const QDateTime& s) {
    // The number tested must be built exactly as the one returned below, same prefix and same
    // format, or a taken number would pass as free.
    return factureConnueLocalement(QStringLiteral("FS") + s.toString(formatsDate::kHorodatage));
  });
  const QString chiffres = t.toString(formatsDate::kHorodatage);
  // Month and year come from the time passed in, while the digits come from the second retained,
  // which may differ when the first was taken. The invoice and the iu share those digits: for
  // digits 123, the invoice is FS123 and the iu is 123 followed by queueIu().
  return {maintenant.toString(formatsDate::kMois), maintenant.toString(formatsDate::kAnnee),
          chiffres + queueIu(), QStringLiteral("FS") + chiffres};
}

// Fits a fee payment into the general sale columns: operation holds the school year, print_rired
// the class, tableid the section, serveur the payer and barcode the pupil's code. Quantity is 1,
// so pv and tot_pv are equal: a payment of 50 writes 50 in both. Readers of these columns depend
// on this mapping.
Row PaiementScolaire::ligneVente(const Saisie& s, const Horodatage& h, const QString& classe,
                                 const QString& section) {
  Row l{{QStringLiteral("produit"), s.libelleFrais},
        {QStringLiteral("id_produit"), s.codeFrais},
        {QStringLiteral("mois"), h.mois},
        {QStringLiteral("annee"), h.annee},
        {QStringLiteral("iu"), h.iu},
        {QStringLiteral("facture"), h.facture},
        {QStringLiteral("id_categorie"), s.codeFrais},
        {QStringLiteral("qte"), 1},
        {QStringLiteral("pa"), 0},
        {QStringLiteral("pv"), s.montant},
        {QStringLiteral("date_operation"), s.date},
        {QStringLiteral("idm"), s.idm},
        {QStringLiteral("id_suc"), s.idSuc},
        {QStringLiteral("status"), 0},
        {QStringLiteral("tot_pa"), 0},
        {QStringLiteral("tot_pv"), s.montant},
        {QStringLiteral("devise"), s.devise},
        {QStringLiteral("operation"), s.anneeScolaire},
        {QStringLiteral("id_user"), s.email},
        {QStringLiteral("barcode"), s.apprenant.value(QStringLiteral("code"))},
        {QStringLiteral("tableid"), section},
        {QStringLiteral("serveur"), s.payePar},
        {QStringLiteral("print_rired"), classe},
        {QStringLiteral("nature"), QStringLiteral("PAIEMENT FRAIS")},
        {QStringLiteral("client"), nomComplet(s.apprenant)},
        {QStringLiteral("tel_client"), s.telephone},
        {QStringLiteral("mode_paiement"), s.modePaiement},
        {QStringLiteral("user"), s.user},
        // One payment, one row: a refusal at the push sets that row aside.
        {QLatin1String(evenementRefuse::kColonne), h.iu}};
  // The key is present only for a confirmed excess; an ordinary row does not carry it at all, not
  // even with a negative value.
  if (s.excesConfirme) l.insert(QStringLiteral("exces_confirme"), QStringLiteral("oui"));
  return l;
}

// The pupil's row is the starting answer and remains it on any failure, so a lookup error is
// logged but does not stop the payment. The row and the year are taken by value to survive
// suspension; the service is a reference and must outlive the task.
QCoro::Task<std::pair<QString, QString>> PaiementScolaire::classeEtSection(
    InscriptionEcoleService& inscriptions, Row apprenant, QString annee) {
  QString classe = apprenant.value(QStringLiteral("classe")).toString();
  QString section = apprenant.value(QStringLiteral("section")).toString();
  try {
    inscriptions.refresh();
    // The pupil's row is used as it stands for the current year; for another year the enrolment of
    // that year takes precedence.
    if (annee != anneeScolaire::courante()) {
      const auto ins =
          co_await inscriptions.getInscription(annee, apprenant.value(QStringLiteral("code")).toString());
      if (ins) {
        const QString c = ins->value(QStringLiteral("classe")).toString();
        const QString s = ins->value(QStringLiteral("section")).toString();
        // Each field is replaced on its own. With "5A" and "Bio" in the pupil's row and an
        // enrolment holding "4A" and no section, the result is "4A" and "Bio".
        if (!c.isEmpty()) classe = c;
        if (!s.isEmpty()) section = s;
      }
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Classe du paiement : ") + texteErreur(e);
  }
  co_return std::pair{classe, section};
}

// An empty result means everything was done; a text means the payment is recorded but the
// enrolment's total is stale. A refusal or a failed writing throws, so callers must not treat the
// text as a failed payment.
QCoro::Task<QString> PaiementScolaire::ecrireAvecTotal(EcoleDataService& ecole,
                                                       InscriptionEcoleService& inscriptions, Row ligne,
                                                       QString matricule, QString annee) {
  ecole.refresh();
  inscriptions.refresh();
  if (!ecole.online()) {
    Executor* db = co_await DatabaseService::instance().database();
    // The result is dereferenced at once, so a ceiling must be registered under kFraisScolaire.
    const plafonds::Plafond& frais = *plafonds::parNom(QString::fromLatin1(plafonds::kFraisScolaire));
    const QList<plafonds::Demande> demandes = plafonds::demandes(frais, {QJsonObject::fromVariantMap(ligne)});
    // What this device knows first, then the firm's server: the same rule either way.
    for (const plafonds::Demande& d : demandes) {
      // A confirmed excess skips this local refusal but stays in the list passed to tirer.
      if (d.confirme) continue;
      const plafonds::Etat e = plafonds::etatLocal(*db, frais, ecole.idm(), d.chose);
      // Throwing here comes before anything is drawn or inserted, so a refused payment leaves no
      // trace. The exception also carries what is still owed, for the caller to use.
      if (const QString non = plafonds::refus(frais, e, d.devise, plafonds::unites(frais.tirages, d.montant));
          !non.isEmpty())
        throw plafonds::Depasse(non + QLatin1Char('.'), plafonds::reste(frais, e, d.devise));
    }
    const plafonds::Issue issue = co_await plafonds::tirer(demandes);
    // The guard stands between the draw and the insert: if insererVente throws, it is destroyed
    // without fait() having been called. Calling fait() before the insert would defeat it.
    plafonds::RenduSiEchec rendu(issue, demandes);
    registreLocal::insererVente(ligne, anneeScolaire::courante());
    rendu.fait();
    co_return QString();
  }
  co_await ecole.addPaiementScolaireOnline(ligne);
  try {
    // The recalculation must follow the writing so that it counts the new row. It has its own try
    // because letting its error out would make a recorded payment look failed and invite a second
    // one.
    co_await inscriptions.recalculerPaye(annee, matricule, ligne.value(QStringLiteral("devise")).toString());
  } catch (const std::exception& e) {
    const QString texte = QStringLiteral(
                              "Paiement enregistré, mais le total payé de l'inscription n'a pas "
                              "été mis à jour : ") +
                          texteErreur(e);
    qWarning().noquote() << texte;
    co_return texte;
  }
  co_return QString();
}

void PaiementScolaire::remettreRecu(const QString& facture, const QString& mode, const QString& client,
                                    const QString& annee) {
  TransmissionRecu h;
  h.facture = facture;
  h.client = client;
  h.modepai = mode;
  h.ann = annee;
  h.ecrire();
}

void PaiementScolaire::lancerNotice(const Saisie& s, const QString& facture, bool enLigne) {
  AvisPaiementEcole a;
  a.matricule = s.apprenant.value(QStringLiteral("code")).toString();
  a.nomEleve = nomComplet(s.apprenant);
  a.devise = s.devise;
  a.facture = facture;
  a.codeFrais = s.codeFrais;
  a.libelleFrais = s.libelleFrais;
  a.montant = s.montant;
  a.idm = s.idm;
  a.idSuc = s.idSuc;
  a.anneeScolaire = s.anneeScolaire;
  a.telephone = s.telephone;
  // A missing or null total gives an empty text, which keeps "unknown" apart from a total of 0.
  const QVariant tot = s.apprenant.value(QStringLiteral("tot_frais"));
  a.totFrais = tot.isNull() ? QString() : tot.toString();
  a.enLigne = enLigne;
  // Never awaited: the desk goes on to the receipt whatever the parent's network does.
  lancerTache(notifierPaiementParentEcole(a), QStringLiteral("Avis de paiement au parent"));
}

// Errors are only logged, so the caller goes on with the total it already has.
QCoro::Task<> PaiementScolaire::rafraichirPaye(EcoleDataService& ecole, QString matricule, QString annee) {
  try {
    ecole.refresh();
    // Online the server keeps the pupil's total; locally it is counted as every payment counts it.
    if (!ecole.online()) {
      // majPaye is given no executor, so the database is awaited before the call.
      co_await DatabaseService::instance().database();
      registreLocal::majPaye(matricule, ecole.idm(), ecole.idSuc(), annee);
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors de la récupération de la somme des pv : ") +
                                texteErreur(e);
  }
}

QCoro::Task<PaiementScolaire::Enregistre> PaiementScolaire::enregistrerCaisse(
    EcoleDataService& ecole, InscriptionEcoleService& inscriptions, Saisie s, Horodatage h) {
  const auto [classe, section] = co_await classeEtSection(inscriptions, s.apprenant, s.anneeScolaire);
  // The row is kept in the result, so the caller gets the line that was submitted along with any
  // warning.
  Enregistre e{ligneVente(s, h, classe, section), {}};
  const QString code = s.apprenant.value(QStringLiteral("code")).toString();
  // If this throws, neither the notice nor the receipt data below is produced; a mere warning lets
  // both go ahead.
  e.avertissement = co_await ecrireAvecTotal(ecole, inscriptions, e.ligne, code, s.anneeScolaire);
  lancerNotice(s, h.facture, ecole.online());
  remettreRecu(h.facture, s.modePaiement, nomComplet(s.apprenant), s.anneeScolaire);
  // The answer only chooses the log message; the payment is already recorded by now.
  const bool nouveau = co_await serviceProduitEnAttente().fonctionVerification(code);
  qInfo().noquote() << (nouveau ? QStringLiteral("Barcode inséré avec succès")
                                : QStringLiteral("Barcode existe déjà ou erreur"));
  co_return e;
}

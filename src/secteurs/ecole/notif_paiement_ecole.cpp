#include "secteurs/ecole/notif_paiement_ecole.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/serveur_client.h"
#include "notifications/sms_service.h"
#include "secteurs/ecole/ecole_data_service.h"

namespace {
const QString kPrefixeNotif = QStringLiteral("PAIEMENT ▶ ");

void journalNotif(const QString& texte) { qInfo().noquote() << kPrefixeNotif + texte; }

// A stored value as a number: numbers as they are, text read (a comma counts as the point), else 0.

QVariant premiereValeurNotif(const QString& sql, const QVariantList& args, const char* colonne) {
  const Rows r = DatabaseService::instance().rawQuery(sql, args);
  return r.isEmpty() ? QVariant() : r.first().value(QString::fromLatin1(colonne));
}

// The typed number when it has 9 digits, else the pupil's stored guardian telephone (this firm and
// branch only: a pupil of another firm may share the code).
QString telephoneParent(const AvisPaiementEcole& a) {
  const QString tape = notifPaiementEcole::chiffres(a.telephone);
  if (tape.size() >= 9) return tape;
  try {
    const QString stocke = notifPaiementEcole::chiffres(
        premiereValeurNotif(QStringLiteral("SELECT tel_tutaire FROM apprenants WHERE code = ? AND idm = ? "
                                           "AND id_suc = ? LIMIT 1"),
                            {a.matricule, a.idm, a.idSuc}, "tel_tutaire")
            .toString());
    if (stocke.size() >= 9) return stocke;
  } catch (const std::exception&) {
    // no stored number: the caller gives up
  }
  return {};
}

QCoro::Task<QString> posterPush(ChampsFormulaire champs) {
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      notifPaiementEcole::kCheminPush, std::move(champs), horloge::delaiMs(notifPaiementEcole::kDelaiMs));
  if (!r.ok()) throw ErreurMeruva(r.texteEchec());
  co_return r.texte();
}
}  // namespace

QString notifPaiementEcole::chiffres(const QString& telephone) {
  QString c;
  for (const QChar ch : telephone)
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) c += ch;
  return c;
}

QString notifPaiementEcole::messagePush(const QString& nom, double montant, const QString& devise,
                                        const QString& quand, double du, double paye) {
  return QStringLiteral("Paiement enregistre pour ") + nom + QStringLiteral(". Montant paye: ") +
         montants::formatEcole(montant, devise) + QStringLiteral(", le ") + quand +
         QStringLiteral(". Total a payer: ") + montants::formatEcole(du, devise) +
         QStringLiteral(" | Total paye: ") + montants::formatEcole(paye, devise) +
         QStringLiteral(" | Solde: ") + montants::formatEcole(du - paye, devise) + QLatin1Char('.');
}

QString notifPaiementEcole::messageSms(const QString& nom, double montant, const QString& devise,
                                       const QString& libelle, double total, double paye, double reste) {
  return nom.trimmed().toUpper() + QStringLiteral(": paiement de ") + montants::formatSms(montant, devise) +
         QStringLiteral(" recu. ") + libelle + QStringLiteral(": total ") + montants::formatSms(total) +
         QStringLiteral(", deja paye ") + montants::formatSms(paye) + QStringLiteral(", reste ") +
         montants::formatSms(reste, devise) + QLatin1Char('.');
}

QCoro::Task<> notifierPaiementParentEcole(AvisPaiementEcole a) {
  journalNotif(QStringLiteral("notif parent (avant impression) facture=") + a.facture +
               QStringLiteral(" enLigne=") + (a.enLigne ? QStringLiteral("true") : QStringLiteral("false")) +
               QStringLiteral(" tuteur=") + a.telephone);
  try {
    if (a.enLigne) {
      ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("notifier_paiement")},
                              {QStringLiteral("idm"), a.idm},
                              {QStringLiteral("facture"), a.facture}};
      const QString corps = co_await posterPush(std::move(champs));
      journalNotif(QStringLiteral("notif serveur reponse: ") + corps);
      co_await _smsPaiementFraisParent(a);
      co_return;
    }
    const QString tel = telephoneParent(a);
    if (tel.isEmpty()) {
      journalNotif(QStringLiteral("notif ANNULÉE : numéro tuteur introuvable."));
      co_return;
    }
    // The catalogue's amount, not the pupil's own scale: what the parent is told the fee costs.
    QVariant du;
    if (a.codeFrais == QLatin1String("FRSC")) {
      du = premiereValeurNotif(
          QStringLiteral("SELECT tot_frais FROM apprenants WHERE code = ? AND idm = ? LIMIT 1"),
          {a.matricule, a.idm}, "tot_frais");
    } else {
      const Rows r = DatabaseService::instance().rawQuery(
          QStringLiteral("SELECT montant FROM fraisAutres WHERE code = ? AND idm = ? AND id_suc = ? LIMIT 1"),
          {a.codeFrais, a.idm, a.idSuc});
      du = r.isEmpty()
               ? premiereValeurNotif(
                     QStringLiteral("SELECT montant FROM fraisAutres WHERE code = ? AND idm = ? LIMIT 1"),
                     {a.codeFrais, a.idm}, "montant")
               : r.first().value(QStringLiteral("montant"));
    }
    const QVariant paye = premiereValeurNotif(
        QStringLiteral(
            "SELECT COALESCE(SUM(tot_pv),0) AS t FROM ventes WHERE id_categorie = ? AND operation = ? "
            "AND barcode = ? AND idm = ? AND status = 0 AND UPPER(TRIM(COALESCE(devise, ''))) IN (?, '')"),
        {a.codeFrais, a.anneeScolaire, a.matricule, a.idm, a.devise.trimmed().toUpper()}, "t");
    const QString quand = horloge::maintenant().toString(formatsDate::kMomentAAscii);
    ChampsFormulaire champs{
        {QStringLiteral("action"), QStringLiteral("push_tel")},
        {QStringLiteral("idm"), a.idm},
        {QStringLiteral("tel"), QStringLiteral("243") + tel.right(9)},
        {QStringLiteral("message"), notifPaiementEcole::messagePush(a.nomEleve, a.montant, a.devise, quand,
                                                                    lecteurNombre::valeur(du).value_or(0),
                                                                    lecteurNombre::valeur(paye).value_or(0))},
        {QStringLiteral("route"), QStringLiteral("notifications")}};
    const QString corps = co_await posterPush(std::move(champs));
    journalNotif(QStringLiteral("notif offline reponse: ") + corps);
    co_await _smsPaiementFraisParent(a);
  } catch (const std::exception& e) {
    journalNotif(QStringLiteral("notif parent echec (ignoré): ") + texteErreur(e));
  }
}

QCoro::Task<> _smsPaiementFraisParent(AvisPaiementEcole a) {
  if (!SmsService::estActif()) co_return;
  try {
    const QString tel = telephoneParent(a);
    if (tel.isEmpty()) {
      journalNotif(QStringLiteral("SMS parent ANNULE : numero responsable introuvable."));
      co_return;
    }
    QString libelle = a.libelleFrais.trimmed();
    double total = 0;
    EcoleDataService ecole;
    ecole.refresh();
    if (a.codeFrais != QLatin1String("FRSC")) {
      try {
        Row frais;
        const Rows tousFrais = co_await ecole.getFrais();
        for (const Row& r : tousFrais)
          if (r.value(QStringLiteral("code")).toString() == a.codeFrais) {
            frais = r;
            break;
          }
        if (libelle.isEmpty()) libelle = frais.value(QStringLiteral("nom")).toString().trimmed();
        total = lecteurNombre::champ(frais, "montant");
      } catch (const std::exception&) {
        total = 0;
      }
      if (libelle.isEmpty()) libelle = a.codeFrais;
    } else {
      if (libelle.isEmpty()) libelle = QStringLiteral("Frais Scolaire");
      total = lecteurNombre::valeur(a.totFrais).value_or(0);
      if (total <= 0) {
        try {
          total =
              lecteurNombre::valeur(
                  premiereValeurNotif(
                      QStringLiteral("SELECT tot_frais FROM apprenants WHERE code = ? AND idm = ? LIMIT 1"),
                      {a.matricule, a.idm}, "tot_frais"))
                  .value_or(0);
        } catch (const std::exception&) {
          // the own fee stays as given
        }
      }
    }
    double paye = 0;
    try {
      paye =
          (co_await ecole.getPayesParCategorie(a.matricule, a.anneeScolaire, a.devise)).value(a.codeFrais, 0);
    } catch (const std::exception&) {
      paye = 0;
    }
    // The payment announced always counts, even when the server has not seen it yet.
    if (montants::centimes(a.montant) > montants::centimes(paye)) paye = a.montant;
    const double reste = montants::centimes(total - paye) < 0 ? 0.0 : total - paye;
    const bool envoye = co_await SmsService::message(
        a.idm, notifPaiementEcole::messageSms(a.nomEleve, a.montant, a.devise, libelle, total, paye, reste),
        tel);
    journalNotif(QStringLiteral("SMS parent ") +
                 (envoye ? QStringLiteral("envoye") : QStringLiteral("echec")) + QStringLiteral(" → ") + tel);
  } catch (const std::exception& e) {
    journalNotif(QStringLiteral("SMS parent echec (ignore): ") + texteErreur(e));
  }
}

#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include "core/serveur_client.h"
#include "core/types.h"
#include "secteurs/salle_sport/regles_salle.h"

class Executor;
namespace ecritureVente {
class Regles;
template <typename>
struct Prereglage;
}  // namespace ecritureVente

// Where a gym screen works, read from the preferences when it opens.
struct ContexteSalle {
  bool enLigne = false;  // internet_only "oui": every read and write goes to the gym endpoint
  QString idm, idSuc, nom, email, devise, role;
  QString entreprise, adresse, telephone, nomSuccursale;
  bool admin() const { return role.toLower() == QLatin1String("admin"); }
  static ContexteSalle lire();
};

// The gym endpoint and its four ways of reading an answer.
namespace clientSalle {
inline constexpr const char* kChemin = "/meruva/mob/api_salle_sport_mobile.php";
inline constexpr int kDelaiMs = 15000;

enum class Lecture {
  stricteMessage,  // "success" or the answer's message ("Réponse invalide" when it is no object)
  stricteTexte,    // "success" or the call's fixed text
  simple,          // `data` as the rows, none when missing; `status` not looked at
  tableau,         // HTTP 200 required ("HTTP <code>"), then as stricteMessage
};

struct Appel {
  QString action;
  ChampsFormulaire champs;  // after `action`, in the order sent
  Lecture lecture = Lecture::stricteMessage;
  QString texteRefus;  // stricteTexte's fixed text
  int delaiMs = kDelaiMs;
  bool dataExigee = false;  // a missing `data` fails the call
};

struct Reponse {
  QJsonObject objet;
  Rows lignes;  // `data`, when it is a list
};

// Posts the call; any failure throws ErreurMeruva with the text the screen shows after its prefix.
QCoro::Task<Reponse> appeler(Appel appel);
// The call of one of the 21 gym actions, read the way that action is read, with its time limit.
// `dataExigee` is the members register's own reading of get_abonnes; `delaiMs` 0 keeps the action's.
Appel appel(const QString& action, ChampsFormulaire champs, bool dataExigee = false, int delaiMs = 0);
// The 21 actions, in the order the gym screens list them.
QStringList actions();
}  // namespace clientSalle

// What the member form gathers.
struct FicheAbonneSalle {
  QString nom, telephone, sexe = QStringLiteral("M"), adresse, profession, devise;
  bool coaching = false;
  double montantAcces = 0, montantCoaching = 0;
};

// What the coach form gathers.
struct FicheCoachSalle {
  QString nom, telephone, sexe = QStringLiteral("M"), adresse, specialite, dateEmbauche, devise;
  bool actif = true;
  double salaire = 0;
};

// One subscription payment, worked out once when it is taken so that a second try records the same
// identifiers.
struct PaiementSalle {
  Row abonne;
  QString categorie, devise, mode, user, email;
  double montant = 0;
  int mois = 1;
  QDateTime moment;  // the payment date (midnight when picked in the calendar)
  QString echeanceActuelle;
  QString iu, iuVente, date, heure, moisTexte, annee, echeance;
  QString debut;  // the first day paid for: the due date it extends, else the payment day

  // Fills the identifiers, the texts and the due date from the clock.
  static PaiementSalle preparer(Row abonne, QString categorie, QDateTime moment, QString devise, QString mode,
                                double montant, int mois, QString echeanceActuelle, const ContexteSalle& c);
  Row ligneAbonnement(const ContexteSalle& c) const;
  // The sale line, through the shop's sale writer, inside the caller's transaction.
  void ecrireVente(Executor& t, const ContexteSalle& c) const;
  // The same line's columns, for a server that writes the payment posted online.
  Row ligneVente(const ContexteSalle& c) const;
  ChampsFormulaire champsEnLigne(const ContexteSalle& c) const;
  // What the receipt screen is opened with.
  QVariantMap recu() const;
};

// A service of no stock, bought from no one; what the payment does not know of its line is left NULL.
template <>
struct ecritureVente::Prereglage<PaiementSalle> {
  static ecritureVente::Regles regles();
};

// The gym's data on the local tables or through the gym endpoint, chosen by the context. The screens of
// attendance, coaches, level tests and the home add their reads beside these.
class SalleDonnees {
 public:
  explicit SalleDonnees(ContexteSalle c) : _c(std::move(c)) {}
  const ContexteSalle& contexte() const { return _c; }

  // The branch's live members with their fees as numbers. The register reads the server's answer
  // strictly; the check-in and the level tests take its `data` as it comes (`lectureSimple`).
  QCoro::Task<Rows> abonnes(bool lectureSimple = false) const;
  // The member of `abonnes` other than `sauf` with the same name (case and blanks aside) and phone.
  static bool enDouble(const Rows& abonnes, const FicheAbonneSalle& f, const QString& sauf);
  // The latest due date per member and category; rows without member or date are left out.
  QCoro::Task<salleSport::Echeances> echeances() const;
  // A new member (gets iu, qr_token, dates) or a changed one; gives the row written. A name and
  // phone another live member of the branch already has is refused.
  QCoro::Task<Row> ajouterAbonne(FicheAbonneSalle f) const;
  QCoro::Task<> modifierAbonne(QString iu, FicheAbonneSalle f) const;
  QCoro::Task<> supprimerAbonne(QString iu) const;
  // One member's live payments, newest first locally.
  QCoro::Task<Rows> paiements(QString iuAbonne) const;
  // Both rows in one transaction locally; add_abonnement online.
  QCoro::Task<> enregistrerPaiement(PaiementSalle p) const;
  QCoro::Task<> supprimerPaiement(QString iu, QString iuVente) const;

  // The member check-ins of one day in the branch, latest first.
  QCoro::Task<Rows> presences(QDate jour) const;
  // `refus`, empty when the check-in was recorded: what follows the person's name ("a déjà pointé
  // aujourd'hui sur un autre poste à 12:35 (Caissier 1).").
  struct Pointage {
    QString refus;
    bool dejaPointe() const { return !refus.isEmpty(); }
  };
  // One live check-in per member and day, dated today by the clock; locally over every branch of
  // the firm and taken from the server before it is written, online as the server judges it.
  QCoro::Task<Pointage> ajouterPresence(Row abonne, QString source) const;
  static Row lignePresence(const ContexteSalle& c, const Row& abonne, const QString& source,
                           const QDateTime& moment);

  // The branch's live coaches, active or not.
  QCoro::Task<Rows> coachs() const;
  QCoro::Task<Row> ajouterCoach(FicheCoachSalle f) const;
  QCoro::Task<> modifierCoach(QString iu, FicheCoachSalle f) const;
  QCoro::Task<> supprimerCoach(QString iu) const;
  // The coaches' check-ins of the branch between two days, latest first; the reports wait longer.
  QCoro::Task<Rows> presencesCoach(QDate debut, QDate fin, int delaiMs = clientSalle::kDelaiMs) const;
  QCoro::Task<Pointage> ajouterPresenceCoach(Row coach, QString source) const;

  // The coaches a level test may name: locally the active ones; online as the server gives them.
  QCoro::Task<Rows> coachsPourTests() const;
  // One member's level tests over every branch, oldest first locally.
  QCoro::Task<Rows> tests(QString iuAbonne) const;
  QCoro::Task<> ajouterTest(Row abonne, QString coach, QString date, QString iuCoach, QString observation,
                            double moyenne) const;

  // The local statements, run on any executor (the benchmark times them beside bare SQL).
  static Rows abonnesLocaux(Executor& db, const QString& idm, const QString& idSuc);
  static salleSport::Echeances echeancesLocales(Executor& db, const QString& idm, const QString& idSuc);
  static Rows paiementsLocaux(Executor& db, const QString& idm, const QString& iuAbonne);
  // A member row with its fees turned into numbers.
  static Row normaliserAbonne(Row r);
  static Rows lignes(const QJsonArray& a);

 private:
  ContexteSalle _c;
};

#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/erreur.h"
#include "core/types.h"

class Executor;

// A refused input: shown as it stands, nothing written.
class RefusBiens : public ErreurMeruva {
 public:
  using ErreurMeruva::ErreurMeruva;
};

// Who works on the board: firm, branch and user, read from the preferences when the board opens.
struct ContexteBiens {
  QString idm;
  QString idSuc;
  QString nom;    // user name
  QString email;  // user e-mail
  static ContexteBiens lire();
};

// The end of a good's newest rental row.
struct FinLocation {
  QString dateFin;
  QString heureFin;
};

struct Retard {
  bool enRetard = false;
  qint64 unites = 0;  // whole hours or days past the end
};

// A computed rental end: "yyyy-MM-dd" and "HH:mm".
struct FinCalculee {
  QString date;
  QString heure;
};

struct SaisieBien {
  QString nom;
  QString categorie;
  QString prix;  // as typed
  QString tva;   // as typed; empty is 0
  QString devise;
  QString frequence;
};

struct SaisieLocation {
  QString client;
  QString tel;
  QString nombre;  // units of the good's frequency, as typed
  QDate dateDebut;
  QString heureDebut;  // "HH:mm", hourly goods only
  QString montant;     // received, as typed
  bool garantie = false;
  QString valeurGarantie;
  QString natureGarantie;  // empty: none
  QString descriptionGarantie;
};

struct ApercuLocation {
  double tva = 0;
  double total = 0;
};

// A month of rent as the payment rows name it: "Mars", "2026".
struct MoisLoyer {
  QString mois;
  QString annee;
  bool operator==(const MoisLoyer&) const = default;
};

struct ResultatLocation {
  bool complete = false;  // false: a count of 0, the good held from its start only
  bool payeEnEntier = false;
  QString facture;
  FinCalculee fin;
};

// The goods for rent of a branch and their rentals, without widgets. The reads and writes go to the
// open database (the board awaits its opening first). Every recording is validated
// first, then written in one transaction; the clock is horloge's.
class BiensService {
 public:
  explicit BiensService(ContexteBiens c) : _c(std::move(c)) {}
  const ContexteBiens& contexte() const { return _c; }

  // The goods' send to the server after each change, plugged in at start-up by whoever holds it
  // (the transport tables' manual send); without one nothing is sent.
  using Envoi = std::function<QCoro::Task<bool>()>;
  static void setEnvoi(Envoi envoi);
  static QCoro::Task<bool> envoyer();

  static const QStringList& devises();
  static const QStringList& frequences();
  static const QStringList& mois();  // without accents, as stored
  static QString libelleNombre(const QString& frequence);

  // Creates biens and paiementloyer when missing and fills their empty currencies, with the
  // console lines of each step; a failure is logged and the board still opens.
  static QCoro::Task<> preparerTables();

  Rows biens() const;
  // -1 when the signed-in user's id is missing: the count shown stays.
  int compter() const;
  QStringList categories() const;
  // The newest rental row of each rented good of the list, in one query, by the good's iu.
  static QHash<QString, FinLocation> finsLocation(const Rows& biens);
  static bool loue(const Row& bien);
  static Retard retard(const Row& bien, const std::optional<FinLocation>& fin, const QDateTime& maintenant);
  static FinCalculee calculerFin(const QString& frequence, const QDate& debut, const QString& heureDebut,
                                 qint64 nombre);
  static ApercuLocation apercu(const Row& bien, double nombre);
  // The periods a rental runs, read back from its start and end as `calculerFin` wrote them.
  static qint64 nombrePeriodes(const QString& frequence, const QString& debut, const QString& heureDebut,
                               const QString& fin, const QString& heureFin);
  // The sale line of a receipt for a rental not paid in full, which writes no sale: its good, its
  // periods at its rent, and its tax as what the rent's total holds beyond them. Nothing for any
  // other ticket.
  static std::optional<Row> ligneRecu(const QString& facture, const QString& idm, const QString& idSuc);
  static Rows filtrer(const Rows& biens, const QString& texte);
  // The months a rent row or a rental's first periods settle, for every check of a month: `periodes`
  // periods of the frequency from the named month, one month each by the month, twelve by the year.
  static QList<MoisLoyer> moisRegles(const QString& frequence, const MoisLoyer& premier, qint64 periodes = 1);
  static MoisLoyer moisDe(const QDate& jour);

  // False when a good of the branch (deleted ones included) bears the name: nothing written.
  bool ajouter(const SaisieBien& s) const;
  void modifier(qint64 id, const SaisieBien& s) const;
  // Admin only; otherwise RefusBiens.
  void supprimer(qint64 id) const;

  // A monthly or yearly rental pays its first periods: they are its good's paid months, taken from the
  // server first as a rent payment's are, and refused when one is paid already.
  QCoro::Task<ResultatLocation> louer(Row bien, SaisieLocation s) const;
  // What the good's newest rental still owes, in its currency; 0 when nothing.
  static double resteDu(const Row& bien);
  // Ends an hourly or daily rental without charge (by the good's iu).
  void cloturer(const Row& bien) const;
  // Frees a monthly or yearly good (by its id).
  void liberer(const Row& bien) const;
  // Gives the invoice number. A month of the good is paid once for the firm: the server is asked
  // first, and one another device took is refused in French.
  QCoro::Task<QString> payerLoyer(Row bien, QString moisNom, QString annee, QString montant) const;
  // Gives the invoice number when an amount was charged, else empty.
  QString reglerRetard(const Row& bien, qint64 unites, const QString& montant) const;

 private:
  Row ligneVente(const Row& bien, const QString& facture, const QString& iu, const QDateTime& t) const;
  ContexteBiens _c;
};

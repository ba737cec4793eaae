#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class QVariant;

// The gym's rules that need no screen: identifiers, amounts as typed, due dates and their chips.
namespace salleSport {
// A member's iu -> category -> the latest due date text of that category.
using Echeances = QHash<QString, QHash<QString, QString>>;

inline const QStringList kCategories{QStringLiteral("ACCES"), QStringLiteral("COACHING"),
                                     QStringLiteral("JOUR")};
inline const QStringList kDevises{QStringLiteral("FC"), QStringLiteral("USD"), QStringLiteral("FCFA"),
                                  QStringLiteral("EURO")};
inline const QStringList kModes{QStringLiteral("Cash"),         QStringLiteral("Banque"),
                                QStringLiteral("MPESA"),        QStringLiteral("Orange Money"),
                                QStringLiteral("Airtel Money"), QStringLiteral("AfriMoney")};
bool estMobileMoney(const QString& mode);

// The twelve microsecond digits the server knows gym rows by, with four random characters after
// them: twelve digits alone repeat every 11.6 days and two devices meet within a microsecond.
QString nouvelIu();

// Text form of a stored value; "" for a missing one.
QString texte(const QVariant& v);
// An amount kept as text; text that is no number counts as 0. Typed amounts go through
// lecteurNombre::montant, which refuses it.
double lireMontant(const QString& saisie);
// A stored or received amount: a number as it is, a text read as typed, anything else 0.
double montantValeur(const QVariant& v);

// Whole days from `aujourdhui` to the due date (negative when past); nothing for a missing text, one
// shorter than 10 characters or whose first 10 characters are no date.
std::optional<int> joursRestants(const QString& echeance, const QDate& aujourdhui);

enum class TonPuce { gris, rouge, orangeFonce, ambre, vert };
struct PuceEcheance {
  QString texte;
  TonPuce ton;
  QString signe;  // a small symbol drawn before the text
};
PuceEcheance puceEcheance(const QString& libelle, std::optional<int> jours);
// The chip's colour in the light or the dark theme.
QString couleurPuce(TonPuce ton, bool sombre);

// A date or a date-time text ("yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss]", ISO "T"); a date alone is its
// midnight.
std::optional<QDateTime> lireDateHeure(const QString& texte);
// Year, month + n, same day, carried over as calendars do: 31 January + 1 month is 3 March.
QDate ajouterMoisCalendrier(const QDate& base, int mois);
// The due date a payment of `categorie` made at `paiement` for `mois` months gives, from the member's
// current due date of that category (empty when none): a day pass is valid that day only; a renewal
// before the due date extends it, one after it counts from the payment day.
QDate calculerEcheance(const QString& echeanceActuelle, const QString& categorie, const QDateTime& paiement,
                       int mois);
// The first day that payment pays for: the current due date it extends, else the payment day.
QDate debutPeriode(const QString& echeanceActuelle, const QString& categorie, const QDateTime& paiement);
// Whether the current due date extends the payment (the dialog's green note).
bool prolonge(const QString& echeanceActuelle, const QDateTime& paiement);

QString categorieVente(const QString& categorie);  // "SALLE_ACCES"...
QString produitVente(const QString& categorie, const QString& nom);
QString libelleChipCategorie(const QString& categorie);  // the payment dialog's chips
QString jourSemaine(const QDate& jour);                  // "Lundi"... "Dimanche"
}  // namespace salleSport

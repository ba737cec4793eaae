/*
 * Reads the kept exchange rate and applies the fallback each caller needs. Typed rates go through
 * saisie, then texteGarde gives the text to store. The kept value distinguishes three cases,
 * absent, unreadable and readable, and the document functions differ in how they treat them.
 */
#include "core/taux_change.h"

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"

namespace tauxChange {
namespace {
const QString kCle = QStringLiteral("taux");

QVariant garde() { return PreferencesStore::instance().valeur(kCle); }
// Kept at all, as the preference store's text reads it.
bool present(const QVariant& v) { return v.isValid(); }
std::optional<double> lu(const QVariant& v) { return present(v) ? lecteurNombre::valeur(v) : std::nullopt; }
}  // namespace

double effectif(double taux, double defaut) { return taux > 1 ? taux : defaut; }  // NaN too

// Unreadable input becomes 0, which fails the test above 1 and so yields the default.
double effectif(const QVariant& valeur, double defaut) {
  return effectif(lecteurNombre::valeur(valeur).value_or(0), defaut);
}

double preference(double defaut) { return effectif(garde(), defaut); }

lecteurNombre::MontantSaisi saisie(const QString& texte, const QString& champ, double plancher) {
  lecteurNombre::ReglesMontant regles;
  regles.signe = true;  // a negative rate gets the rate's own refusal below
  regles.decimales = 8;
  lecteurNombre::MontantSaisi m = lecteurNombre::montant(texte, champ, regles);
  // The negated comparison refuses a rate equal to the floor, and NaN as well.
  if (m && !(*m > plancher)) {
    const QString raison = QStringLiteral("un taux doit être supérieur à ") +
                           montants::formatQuantiteFr(plancher) + QLatin1Char('.');
    m.refus =
        champ.isEmpty() ? raison.left(1).toUpper() + raison.mid(1) : champ + QStringLiteral(" : ") + raison;
    m.valeur.reset();
  }
  return m;
}

// Fifteen significant digits keep a typed decimal free of binary noise: 0.1 gives "0.1".
QString texteGarde(double taux) { return QString::number(taux, 'g', 15); }

QString texteProfil(const QString& saisi) {
  const lecteurNombre::MontantSaisi taux = saisie(saisi, {});
  return taux ? texteGarde(*taux) : PreferencesStore::instance().texte(kCle);
}

double rapport() { return lu(garde()).value_or(0); }

double paiementMobile() { return preference(2800); }

double ticketCommande() {
  const QVariant v = garde();
  // A readable rate is returned unchanged, even below 1.
  return present(v) ? lu(v).value_or(1) : 0;
}

double additionTerminal() {
  const QVariant v = garde();
  return present(v) ? lu(v).value_or(2800) : 0;
}

double sejourClinique() { return lu(garde()).value_or(1); }

double caisse() {
  // A rate of 0.5 is kept here, whereas effectif would replace it with its default.
  const double t = lu(garde()).value_or(0);
  return t > 0 ? t : 0;
}

}  // namespace tauxChange

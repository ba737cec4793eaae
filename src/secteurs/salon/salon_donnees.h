#pragma once

#include <QString>
#include <optional>

#include "core/lecteur_nombre.h"
#include "core/types.h"

class FusionRecue;
class QJsonObject;

// The salon's two reference tables, coiffeurs and services_salon, kept on the device and moved to
// the server only through their screens' export and import.
namespace salonDonnees {
struct Contexte {
  QString idm;
  QString idSuc;
  bool complet() const { return !idm.isEmpty() && !idSuc.isEmpty(); }
};
Contexte contexte();

// A column of a row as text (a missing column reads empty).
QString texte(const Row& ligne, const char* colonne);

// Merge key of a hairdresser or a service: the clock in milliseconds, then a device-unique tail.
QString iuReference();

Rows coiffeursActifs(const Contexte& c);
enum class IssueCoiffeur { NomVide, Doublon, Fait };
IssueCoiffeur ajouterCoiffeur(const QString& nom, const QString& telephone);
IssueCoiffeur modifierCoiffeur(qint64 id, const QString& nom, const QString& telephone);
void supprimerCoiffeur(qint64 id);
// Rows of `lignes` whose name, else telephone, holds the text, without regard to case.
Rows filtrerCoiffeurs(const Rows& lignes, const QString& recherche);
// One received hairdresser merged by name, firm and branch (the fetch's `fusion`, keyed so); throws when
// the row cannot be written.
void fusionnerCoiffeur(FusionRecue& fusion, const QJsonObject& o);

// Seeds the five salon categories into an empty categories table.
void verifierCategories();
QStringList categories(const Contexte& c);
Rows servicesActifs(const Contexte& c);
Rows filtrerServices(const Rows& lignes, const QString& recherche);
struct FicheService {
  QString nom;
  QString categorie;
  QString devise;
  QString prix;  // as typed
  QString pourcentageCoiffeur;
  QString pourcentageProprietaire;
};
// PrixIllisible: the price holds text that is no number; PrixInvalide: a number not above 0;
// PrixRefuse: no amount otherwise (more than cents, too high), as `lirePrix` says; PourcentageRefuse: a
// share that `lirePourcentage` refuses.
enum class IssueService { NomVide, PrixIllisible, PrixInvalide, PrixRefuse, PourcentageRefuse, Fait };
lecteurNombre::MontantSaisi lirePrix(const QString& texte);
// A share of the price typed in `champ`: empty is 0, 100 at most.
lecteurNombre::MontantSaisi lirePourcentage(const QString& texte, const QString& champ);
IssueService ajouterService(const FicheService& f);
IssueService modifierService(qint64 id, const FicheService& f);
void supprimerService(qint64 id);
// One received service merged by its name, firm and branch (the fetch's `fusion`, keyed so).
void fusionnerService(FusionRecue& fusion, const QJsonObject& o);

// The complementary percentage rule: what the typed field and the other one become.
struct Complement {
  std::optional<QString> saisi;  // set when the typed field changes too
  std::optional<QString> autre;  // set when the other field changes
};
Complement complementPourcentage(const QString& texte, const QString& autreActuel);
QString texteNombreCourt(double v);
}  // namespace salonDonnees

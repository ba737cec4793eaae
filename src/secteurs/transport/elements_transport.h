#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QDate>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "core/types.h"
#include "secteurs/transport/transfert_manuel.h"

class ModeleLignes;
class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// What the transport registers share: their messages, questions, sheets and the manual
// transfer run from their menus.
namespace elementsTransport {
// Messages at the bottom of a register: 4 s, in the colour of what happened.
enum class Ton { Ajout, Modification, Refus, Echec };
inline constexpr int kDureeMessageMs = 4000;
QColor couleur(Ton ton);
// Shown only while the screen is; the bar carries its colour as property "couleur" (tests read it).
void message(QWidget* ecran, const QString& texte, Ton ton);

// A question with two answers; true for the second, in red. Dismissed: false.
QCoro::Task<bool> confirmer(QWidget* ecran, QString titre, QString texte, QString non, QString oui);

// A sheet rising from the bottom of the window, with a handle and a title; its lines go into the
// returned layout.
QDialog* feuille(QWidget* ecran, const QString& nom, const QString& titre, QVBoxLayout** corps);
// A line of a details sheet: the label in a column 120 wide, the value beside it.
void ligneDetail(QVBoxLayout* corps, const QString& libelle, const QString& valeur);

// The page a register shows when no row is: a large glyph, the text (the caller's, set later) and
// "Effacer la recherche", which empties the search field.
struct VueVide {
  QWidget* page;
  QLabel* icone;
  QLabel* texte;
  QPushButton* effacer;
};
VueVide vueVide(QWidget* parent, const QString& glyphe, QLineEdit* recherche);
// A register's pages: the waiting ring first, then the page of no row, returned in `vide`.
QStackedWidget* pileRegistre(QWidget* parent, const QString& glyphe, QLineEdit* recherche, VueVide* vide);

// A register's title bar: back (and Escape) puts a new transport home in the screen's place. With a `membre`,
// the "⋮" menu ("menuRegistre") offers "Importer" (the list reloads through `recharger` after a fetch) and
// `libelleExporter`.
QFrame* barreRegistre(QWidget* ecran, const QString& titre, const MembreTransfert* membre,
                      const QString& libelleExporter, std::function<QCoro::Task<>()> recharger);
// A register's list of painted cards ("liste") on `modele`.
void preparerListe(QListView* vue, ModeleLignes* modele);
// The card's menu ("menuCarte") at `global`, or at the card's centre when null: "Modifier" and "Supprimer".
QMenu* menuCarte(QWidget* ecran, QListView* vue, ModeleLignes* modele, int rang, QPoint global,
                 std::function<void(const Row&)> modifier, std::function<void(qint64)> supprimer);
// The bar's "⋮" button named `nom` with its menu `nomMenu`, filled by the caller.
QToolButton* boutonMenu(QWidget* barre, const QString& nom, const QString& nomMenu, QMenu** menu);
// The in-place form's head: its icon, its title and the close button it returns.
QToolButton* enteteFormulaire(QVBoxLayout* f, QWidget* parent, QLabel** icone, QLabel** titre);
// "ANNULER", returned, and the save button `sauver` at the bottom right of the form.
QPushButton* boutonsFormulaire(QVBoxLayout* f, QWidget* parent, QPushButton** sauver);

// A figure card of a transport home, named `nom`, `titre` read out for it, focusable and tapped: its
// accent `couleur` on its `bord` ("top" or "left"), the highlight around it while it has the focus.
QFrame* carteAccent(QWidget* parent, const QString& nom, const QString& titre, const QColor& couleur,
                    const char* bord);
// The card's icon: the glyph on a tint of `couleur`, 38 x 38.
QLabel* iconeCarte(QWidget* carte, const QString& icone, const QColor& couleur, const QString& nom = {});

// A transport home laid out on `ecran`: its title bar, named "barre" + `suffixe` (the bold title, text
// set later, over "Tableau de bord"; the branch switcher, the bell, the product logo and the menu
// button "menu" + `suffixe`), then the page scrolling under it, "defile" + `suffixe`, whose viewport
// `ecran` filters, its column `margeBas` above the bottom.
struct CadreAccueil {
  QVBoxLayout* racine;  // the bar, the page, and what the home adds under them
  QLabel* titre;
  QToolButton* menu;
  QScrollArea* defile;
  QWidget* contenu;
  QVBoxLayout* colonne;
};
CadreAccueil cadreAccueil(QWidget* ecran, const QString& suffixe, std::function<void()> succursaleChangee,
                          int margeBas);

// A stored timestamp as "dd/MM/yyyy HH:mm", as stored (no zone conversion); unreadable: unchanged.
QString formatDate(const QVariant& valeur);
// The symbol, a blank and the amount in "#,##0.00" (fr_FR).
QString formatDevise(const QString& devise, double montant);
QColor couleurDevise(const QString& devise);
// The shortest writing of a number for a field to edit, with a decimal comma ("12,5", "1500").
QString texteChamp(double valeur);
// A plain-text label the tests find by `nom` (none when empty).
QLabel* libelleNomme(const QString& texte, QWidget* parent, const QString& nom = {});

// The modal wait of a transfer: a ring, no way to close it by hand. Closed once, by `fermer`.
class AttenteTransfert {
 public:
  explicit AttenteTransfert(QWidget* ecran);
  ~AttenteTransfert();
  void fermer();
  QDialog* dialogue() const;

 private:
  QDialog* _dialogue;
};

// "Sélectionner la période": no date at first, "Valider" once both are chosen. `iso` shows the
// dates as yyyy-MM-dd instead of dd/MM/yyyy.
QCoro::Task<std::optional<PeriodeTransfert>> choisirPeriode(QWidget* ecran, bool iso = false);

// The menu's "Exporter" and "Importer": the period first for the members that need one, the wait
// while the request runs, then the toast or the message of the outcome.
QCoro::Task<IssueTransfert> exporter(QWidget* ecran, const MembreTransfert* membre);
QCoro::Task<IssueTransfert> importer(QWidget* ecran, const MembreTransfert* membre);
}  // namespace elementsTransport

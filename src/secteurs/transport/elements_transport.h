#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QDate>
#include <QList>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "core/types.h"
#include "secteurs/transport/transfert_manuel.h"

class ModeleLignes;
class QComboBox;
class QDialog;
class QEvent;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QIcon;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPainter;
class QRect;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QStyleOptionViewItem;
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
// A page stack whose first page is the waiting ring, centred.
QStackedWidget* pileAttente(QWidget* parent);
// A register's pages: the waiting ring first, then the page of no row, returned in `vide`.
QStackedWidget* pileRegistre(QWidget* parent, const QString& glyphe, QLineEdit* recherche, VueVide* vide);

// The back arrow of a title bar made by barreTitre runs `retour` instead of going back.
void dirigerRetour(QFrame* barre, QWidget* ecran, std::function<void()> retour);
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
// A home's cards in rows of `n` in `grille`; they move only when `n` differs from `*colonnes`, which it
// becomes.
void placerGrille(QGridLayout* grille, const QList<QFrame*>& cartes, int n, int* colonnes);
// A tap on a card: the left button released, or Return, Enter or Space.
bool appuiCarte(QEvent* e);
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

// The symbol, a blank and the amount in "#,##0.00" (fr_FR).
QString formatDevise(const QString& devise, double montant);
QColor couleurDevise(const QString& devise);
// The shortest writing of a number for a field to edit, with a decimal comma ("12,5", "1500").
QString texteChamp(double valeur);
// The frame of a painted card in `carte`: rounded, tinted while hovered, the focus ring or a 1-px `bord`.
void fondCarte(QPainter* p, const QStyleOptionViewItem& option, const QRect& carte, const QColor& bord);
// A drop-down entry's badge: `texte` in white on a disc of `couleur`, 40 x 40.
QIcon pastille(const QString& texte, const QColor& couleur, bool gras = true, int taille = 18);
// The magnifier at the head of a search field, in the theme's colour.
QIcon iconeRecherche();
// A form's text field named `nom` under its small label `libelle`, which also reads it out.
QLineEdit* champ(QVBoxLayout* l, QWidget* parent, const QString& nom, const QString& libelle,
                 int hauteur = 40);
// A form's drop-down named `nom` under its small label `libelle`, empty, room for the entries' badges.
QComboBox* choix(QVBoxLayout* l, QWidget* parent, const QString& nom, const QString& libelle);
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

#pragma once

#include <QMargins>
#include <QString>
#include <exception>
#include <functional>

#include "core/types.h"
#include "ui/declarations_widgets.h"

class BoutonOccupe;

// Pieces the expense list pages and their entry sheets build alike.
namespace ecranDepenses {

// Kept for the callers outside this folder; new code calls libelle::simple.
QLabel* etiquette(const QString& texte, QWidget* parent, const char* role = nullptr);

// The page's column under the brand bar; the bar's back arrow goes to the dashboard, and its "⋮"
// button (`menu`) opens a menu named `nomMenu` that the page fills.
QVBoxLayout* entete(QWidget* ecran, const QString& titre, QLabel** sousTitre, QToolButton** menu,
                    const QString& nomMenu);
void versAccueil(QWidget* ecran);
// The body under the bar, stretched, with `bas` free under it; gives its column.
QVBoxLayout* corps(QVBoxLayout* racine, int bas);
QLineEdit* champRecherche(QWidget* parent);
// A scrolling list named `nom`; `liste` receives the layout its cards go into.
QWidget* listeDefilante(QWidget* parent, const QString& nom, const QMargins& marges, QVBoxLayout** liste);
// The ring shown while the list loads, added to `pile` and shown.
void ajouterAttente(QStackedWidget* pile);
// Drops every card of `liste` at once, so none lingers in the layout until it is deleted.
void viderListe(QVBoxLayout* liste);
// The busy layer over the page while an immediate upload runs.
QWidget* voileEnvoi(QWidget* ecran);
// First focus, Enter for the "+" button, Escape to the dashboard.
void raccourcis(QWidget* ecran, QWidget* premier, QPushButton* ajouter);
// Keeps the "+" button in the bottom right corner, and the busy layer (when given) over the page.
void placerFlottants(QWidget* ecran, QPushButton* ajouter, QWidget* voile = nullptr);

// A dialog with its title, a scrolling column for its fields and a row of buttons at its foot.
QDialog* dialogue(QWidget* parent, const char* nom, const QString& titre, int largeurMin,
                  QVBoxLayout** champs, QHBoxLayout** boutons);
QLineEdit* champ(QVBoxLayout* champs, const QString& libelle, const char* nom);
QPushButton* bouton(QHBoxLayout* boutons, const QString& texte, const char* nom, const char* role);

// Runs `action` on a click anywhere in a read-only field, instead of placing the cursor.
void ouvrirAuClic(QLineEdit* champ, std::function<void()> action);
// A "⟳" button after the voucher number field that puts a new number in it.
void boutonRenouveler(QLineEdit* numero, std::function<QString()> nouveau);
// The sheet's save button at the foot of its column.
BoutonOccupe* boutonEnregistrer(QVBoxLayout* col, const QString& texte);
// A save that failed: said on the console and on the screen.
void signalerErreur(QWidget* ecran, const std::exception& e);

}  // namespace ecranDepenses

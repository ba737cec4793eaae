#pragma once

#include <QMargins>
#include <QPointer>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QLineEdit;
class QMenu;
class QObject;
class SectionOptionClasseSelector;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The parts the school's screens are built of.
namespace pageEcole {
// `barre` at the top, then a body that scrolls over the rest of the screen: its column is handed back.
QVBoxLayout* defilante(QWidget* ecran, QWidget* barre, const QString& nomDefilement, int espacement);
// The bar of a home screen (no way back): `titre` over `sousTitre` on its left; its row is handed back
// for the screen's own buttons, the screen's column being the screen's layout.
QHBoxLayout* barreAccueil(QWidget* ecran, QLabel* titre, QLabel* sousTitre);
// A card at the end of `colonne`, its own column handed back.
QVBoxLayout* carte(QVBoxLayout* colonne);
// Dims the whole screen under a running bar while it works; hidden at first, the screen sizes it.
QWidget* voile(QWidget* ecran, const QString& nom, int opacite, const QString& nomBarre = {});
// The bar of the pupils' registers: back to the home dashboard (`*retour`), the search field
// (`*recherche`, stretched), what `apresRecherche` adds, the logo, then "⋮" (`*menu`, named `nomMenu`)
// opening a menu named `nomEntrees` that `remplir` fills anew each time.
QFrame* barreRegistre(QWidget* ecran, QToolButton** retour, QLineEdit** recherche, QToolButton** menu,
                      const QString& nomMenu, const QString& nomEntrees,
                      const std::function<void(QHBoxLayout*)>& apresRecherche,
                      std::function<void(QMenu*)> remplir);
// A school-year list under `libelle` at the end of `colonne`; `choix` is told the year picked.
QComboBox* listeAnnees(QVBoxLayout* colonne, const QString& libelle, const QString& nom, QObject* contexte,
                       std::function<void(const QString&)> choix);
// The section, option and class lists at the end of `colonne`; `choix` is told the class.
SectionOptionClasseSelector* selecteurClasse(QVBoxLayout* colonne, const QString& nom, QObject* contexte,
                                             std::function<void(const QString&)> choix);
// A box ticked at first with its grey line under it (`sousTitre`), at the end of `colonne`; `change` on
// each toggle.
QCheckBox* caseCochee(QVBoxLayout* colonne, const QString& texte, const QString& nom, QLabel** sousTitre,
                      QObject* contexte, std::function<void()> change);
// A sheet page: the "feuille" frame over the whole of `page`, its column (inside `marges`) handed back.
QVBoxLayout* feuille(QWidget* page, const QMargins& marges);
// The "✕" of a sheet page, in `parent`: the navigator goes back from `page`.
QToolButton* fermer(QWidget* page, QWidget* parent, const QString& nom);
// The "OK" that closes `d`, at the right of the foot of `colonne`.
void boutonOk(QDialog* d, QVBoxLayout* colonne);
// "Information" over `message` and its OK, opened over `parent` (veiled when `voile`); a title that
// wraps when `titreEnveloppe`.
QDialog* information(QWidget* parent, const QString& message, bool titreEnveloppe, bool voile);
// "Génération du document en cours...": only the document being ready closes it.
QPointer<QDialog> attenteDocument(QWidget* ecran, bool boutonFermer = false);
}  // namespace pageEcole

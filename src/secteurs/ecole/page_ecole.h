#pragma once

#include <QMargins>
#include <QPointer>
#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The parts the school's report and scale screens are built of.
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
// A sheet page: the "feuille" frame over the whole of `page`, its column (inside `marges`) handed back.
QVBoxLayout* feuille(QWidget* page, const QMargins& marges);
// The "✕" of a sheet page, in `parent`: the navigator goes back from `page`.
QToolButton* fermer(QWidget* page, QWidget* parent, const QString& nom);
// "Génération du document en cours...": only the document being ready closes it.
QPointer<QDialog> attenteDocument(QWidget* ecran, bool boutonFermer = false);
}  // namespace pageEcole

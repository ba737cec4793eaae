/*
 * Runs the on-screen side of an Excel export: it has the workbook built, asks where to save it,
 * has it written, then offers to open it. The service does the file work and throws; the flow here
 * catches that and shows it as a message. The calling screen may be closed while a chooser or
 * dialog is up, so it is held through a guarded pointer and tested before use. The chooser is a
 * process-wide function that tests can replace.
 */
#include "tableur/export_excel_ecran.h"

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

namespace {
// An empty path from the file dialog means the user cancelled, which is kept apart from Echec: a
// cancel writes nothing, while Echec sends the workbook to the fallback folder.
ChoixEnregistrement exportChoixParDefaut(QWidget* parent, const QString& suggere) {
  // File dialogs need a QApplication; under a plain QCoreApplication the cast gives null and the
  // chooser reports that it could not open.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return {ChoixEnregistrement::Issue::Echec, {}, QStringLiteral("aucune interface graphique")};
  const QString c = QFileDialog::getSaveFileName(parent, QStringLiteral("Enregistrer sous"), suggere,
                                                 QStringLiteral("Excel (*.xlsx)"));
  if (c.isEmpty()) return {ChoixEnregistrement::Issue::Annule, {}, {}};
  return {ChoixEnregistrement::Issue::Chemin, c, {}};
}

ExportExcelEcran::ChoisirChemin exportChoix = exportChoixParDefaut;

// The guarded pointer turns null when the widget is destroyed, so a closed or hidden screen counts
// as not shown.
bool exportEcranMontre(const QPointer<QWidget>& ecran) { return ecran && ecran->isVisible(); }

enum class ExportFond { Orange, Rouge };

// Messages only while the calling screen is shown.
void exportDire(const QPointer<QWidget>& ecran, const QString& texte, ExportFond fond) {
  if (!exportEcranMontre(ecran)) return;
  if (fond == ExportFond::Rouge)
    Avis::erreur(texte, 4000, ecran->window());
  else
    Avis::attention(texte, 3000, ecran->window());
}

// "Open in a new window": a box with an arrow leaving it by its top-right corner, drawn here so it
// looks the same on every platform.
QIcon exportEcranIconeNouvelleFenetre(const QColor& couleur) {
  // Coordinates below are in a 32 by 32 square; the box is left open at its top-right so that the
  // arrow can cross it.
  QPixmap p(32, 32);
  p.fill(Qt::transparent);
  QPainter peintre(&p);
  peintre.setRenderHint(QPainter::Antialiasing);
  peintre.setPen(QPen(couleur, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  peintre.drawPolyline(
      QPolygonF({QPointF(14, 6), QPointF(6, 6), QPointF(6, 26), QPointF(26, 26), QPointF(26, 18)}));
  peintre.drawLine(QPointF(15, 17), QPointF(26, 6));
  peintre.drawPolyline(QPolygonF({QPointF(18, 6), QPointF(26, 6), QPointF(26, 14)}));
  return QIcon(p);
}

}  // namespace

void ExportExcelEcran::definirChoixChemin(ChoisirChemin f) {
  // Calling an empty std::function throws, so an empty argument puts the default back instead of
  // being stored.
  exportChoix = f ? std::move(f) : ChoisirChemin(exportChoixParDefaut);
}

// The rows and texts are taken by value: a coroutine can outlive the caller's expression once it
// suspends, and references would then dangle.
QCoro::Task<> ExportExcelEcran::exporter(QWidget* context, LignesTableur rows, QString stem, QString title) {
  const QPointer<QWidget> ecran(context);
  if (rows.isEmpty()) {
    exportDire(ecran, QStringLiteral("Aucune donnée à exporter."), ExportFond::Orange);
    co_return;
  }
  std::optional<ClasseurEcrit> ecrit;
  try {
    const ClasseurExcel classeur = ExportExcelService::preparer(rows, stem, title);
    // A copy is called, so that replacing the chooser while its dialog is open does not destroy
    // the function being run.
    const ChoisirChemin choisir = exportChoix;
    ecrit = ExportExcelService::ecrire(classeur, choisir(ecran, classeur.cheminSuggere));
  } catch (const std::exception& e) {
    exportDire(ecran, QStringLiteral("Export Excel impossible : ") + texteErreur(e), ExportFond::Rouge);
    co_return;
  }
  // Nothing was written on a cancel. When the screen has gone, the file stays written and the
  // offer to open it is dropped.
  if (!ecrit || !exportEcranMontre(ecran)) co_return;
  co_await _proposerOuverture(ecran, ecrit->chemin, ecrit->secours);
}

QCoro::Task<> ExportExcelEcran::_proposerOuverture(QWidget* context, QString chemin, bool secours) {
  if (!context) co_return;
  // Parented to the window, not the screen: the dialog may outlive a screen closed under it.
  auto* dialogue = new QDialog(context->window());
  dialogue->setObjectName(QStringLiteral("dialogueFichierExcel"));
  // Deleted once awaited, not on close: a deletion on close would drop the queued "finished" that
  // the awaiting coroutine resumes on.
  dialogue->setWindowTitle(QStringLiteral("Fichier Excel enregistré"));
  dialogue->setMinimumWidth(440);

  auto* titre = libelle::simple(QStringLiteral("Fichier Excel enregistré"), dialogue, {},
                                QStringLiteral("titreFichierExcel"));
  QFont f = titre->font();
  f.setPointSizeF(f.pointSizeF() * 1.25);
  f.setBold(true);
  titre->setFont(f);

  auto* texte = new QLabel(dialogue);
  texte->setObjectName(QStringLiteral("texteFichierExcel"));
  texte->setTextFormat(Qt::PlainText);
  texte->setWordWrap(true);
  texte->setTextInteractionFlags(Qt::TextSelectableByMouse);
  texte->setText(secours
                     ? QStringLiteral("La fenêtre « Enregistrer sous » n'a pas pu s'ouvrir. Le fichier a été "
                                      "écrit ici :\n\n") +
                           chemin
                     : chemin);

  auto* ouvrir = new QPushButton(exportEcranIconeNouvelleFenetre(dialogue->palette().buttonText().color()),
                                 QStringLiteral("Ouvrir"), dialogue);
  ouvrir->setObjectName(QStringLiteral("boutonOuvrirExcel"));
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), dialogue, {}, QStringLiteral("boutonFermerExcel"));
  fermer->setDefault(true);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(fermer);
  boutons->addWidget(ouvrir);
  auto* colonne = disposition::colonne(dialogue, {24, 20, 24, 16}, 14);
  colonne->addWidget(titre);
  colonne->addWidget(texte);
  colonne->addLayout(boutons);

  QObject::connect(fermer, &QPushButton::clicked, dialogue, &QDialog::reject);
  QObject::connect(ouvrir, &QPushButton::clicked, dialogue, [dialogue, chemin] {
    // The dialog is closed before the file is handed to the system, and the path is captured by
    // value because the click comes later.
    dialogue->accept();
    ExportExcelService::ouvrir(chemin);
  });
  // Shows the dialog without blocking; the coroutine suspends below until it is accepted or
  // rejected.
  dialogue->open();
  const QPointer<QDialog> garde(dialogue);
  co_await qCoro(dialogue, &QDialog::finished);
  // The window owns the dialog and may have destroyed it already; the guard is then null and there
  // is nothing left to delete.
  if (garde) garde->deleteLater();
}

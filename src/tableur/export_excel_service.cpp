#include "tableur/export_excel_service.h"

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include "core/chemins.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

namespace {
ChoixEnregistrement exportChoixParDefaut(QWidget* parent, const QString& suggere) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return {ChoixEnregistrement::Issue::Echec, {}, QStringLiteral("aucune interface graphique")};
  const QString c = QFileDialog::getSaveFileName(parent, QStringLiteral("Enregistrer sous"), suggere,
                                                 QStringLiteral("Excel (*.xlsx)"));
  if (c.isEmpty()) return {ChoixEnregistrement::Issue::Annule, {}, {}};
  return {ChoixEnregistrement::Issue::Chemin, c, {}};
}

QString exportDocumentsParDefaut() {
  const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return d.isEmpty() ? QDir::homePath() : d;
}

void exportOuvrirParDefaut(const QString& chemin) { QDesktopServices::openUrl(QUrl::fromLocalFile(chemin)); }

ExportExcelService::ChoisirChemin exportChoix = exportChoixParDefaut;
ExportExcelService::DossierDocuments exportDocuments = exportDocumentsParDefaut;
ExportExcelService::OuvrirFichier exportOuvrir = exportOuvrirParDefaut;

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
QIcon exportIconeNouvelleFenetre(const QColor& couleur) {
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

void exportEcrire(const QString& chemin, const QByteArray& octets) {
  QSaveFile f(chemin);
  if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
    throw ErreurMeruva(QStringLiteral("impossible d'écrire « %1 » (%2)").arg(chemin, f.errorString()));
}
}  // namespace

void ExportExcelService::definirChoixChemin(ChoisirChemin f) {
  exportChoix = f ? std::move(f) : ChoisirChemin(exportChoixParDefaut);
}
void ExportExcelService::definirDossierDocuments(DossierDocuments f) {
  exportDocuments = f ? std::move(f) : DossierDocuments(exportDocumentsParDefaut);
}
void ExportExcelService::definirOuverture(OuvrirFichier f) {
  exportOuvrir = f ? std::move(f) : OuvrirFichier(exportOuvrirParDefaut);
}

QString ExportExcelService::nomFichier(const QString& stem) {
  static const QString accents = QStringLiteral("àáâäãåçèéêëìíîïñòóôöõùúûüýÿœæ");
  static const QString simples = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyyoa");
  QString nom;
  bool espace = false;
  for (QChar c : stem.toLower()) {
    const qsizetype i = accents.indexOf(c);
    if (i >= 0) c = simples.at(i);
    const bool garde = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ' || c == u'_' ||
                       c == u'.' || c == u'-';
    if (!garde) continue;
    if (c == u' ') {
      espace = true;
      continue;
    }
    if (espace) nom += u'_';
    espace = false;
    nom += c;
  }
  if (espace) nom += u'_';
  return nom + QStringLiteral(".xlsx");
}

QString ExportExcelService::_feuilleSure(const QString& title) {
  QString s = title;
  for (QChar c : QStringLiteral(":\\/?*[]")) s.replace(c, u' ');
  s = s.trimmed().left(31);
  return s.isEmpty() ? QStringLiteral("Rapport") : s;
}

QString ExportExcelService::nombre(std::optional<double> valeur, int decimales) {
  if (!valeur) return {};
  return QString::number(*valeur, 'f', qMax(0, decimales));
}

QString ExportExcelService::dossierSecours() {
  const QString d = QDir(exportDocuments()).filePath(QStringLiteral("Quovane"));
  if (!QDir().mkpath(d)) throw ErreurMeruva(QStringLiteral("impossible de créer le dossier « %1 »").arg(d));
  return d;
}

QCoro::Task<> ExportExcelService::exporter(QWidget* context, LignesTableur rows, QString stem,
                                           QString title) {
  const QPointer<QWidget> ecran(context);
  if (rows.isEmpty()) {
    exportDire(ecran, QStringLiteral("Aucune donnée à exporter."), ExportFond::Orange);
    co_return;
  }
  QString chemin;
  bool secours = false;
  try {
    const QByteArray octets = SpreadsheetReader::buildXlsxBytes(rows, _feuilleSure(title));
    const QString nom = chemins::nomFichierSur(nomFichier(stem));
    const ChoisirChemin choisir = exportChoix;
    const ChoixEnregistrement choix = choisir(ecran, QDir(exportDocuments()).filePath(nom));
    switch (choix.issue) {
      case ChoixEnregistrement::Issue::Annule:
        co_return;
      case ChoixEnregistrement::Issue::Echec:
        qInfo().noquote() << QStringLiteral("Export Excel : « Enregistrer sous » indisponible (") +
                                 choix.erreur + QStringLiteral(")");
        chemin = QDir(dossierSecours()).filePath(nom);
        secours = true;
        break;
      case ChoixEnregistrement::Issue::Chemin:
        chemin = choix.chemin;
        if (!chemin.toLower().endsWith(QStringLiteral(".xlsx"))) chemin += QStringLiteral(".xlsx");
        break;
    }
    exportEcrire(chemin, octets);
  } catch (const std::exception& e) {
    exportDire(ecran, QStringLiteral("Export Excel impossible : ") + texteErreur(e), ExportFond::Rouge);
    co_return;
  }
  if (!exportEcranMontre(ecran)) co_return;
  co_await _proposerOuverture(ecran, chemin, secours);
}

QCoro::Task<> ExportExcelService::_proposerOuverture(QWidget* context, QString chemin, bool secours) {
  if (!context) co_return;
  // Parented to the window, not the screen: the dialog may outlive a screen closed under it.
  auto* dialogue = new QDialog(context->window());
  dialogue->setObjectName(QStringLiteral("dialogueFichierExcel"));
  // Deleted once awaited, not on close: a deletion on close would drop the queued "finished" that
  // the awaiting coroutine resumes on.
  dialogue->setWindowTitle(QStringLiteral("Fichier Excel enregistré"));
  dialogue->setMinimumWidth(440);

  auto* titre = libelle::simple(QStringLiteral("Fichier Excel enregistré"), dialogue, nullptr,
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

  auto* ouvrir = new QPushButton(exportIconeNouvelleFenetre(dialogue->palette().buttonText().color()),
                                 QStringLiteral("Ouvrir"), dialogue);
  ouvrir->setObjectName(QStringLiteral("boutonOuvrirExcel"));
  auto* fermer =
      bouton::simple(QStringLiteral("Fermer"), dialogue, nullptr, QStringLiteral("boutonFermerExcel"));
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
    dialogue->accept();
    const OuvrirFichier ouvrirFichier = exportOuvrir;
    ouvrirFichier(chemin);
  });
  dialogue->open();
  const QPointer<QDialog> garde(dialogue);
  co_await qCoro(dialogue, &QDialog::finished);
  if (garde) garde->deleteLater();
}

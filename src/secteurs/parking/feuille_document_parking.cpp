/*
 * Takes the bytes of a finished PDF and prints, saves or shares them as the user chooses.
 * `showOptions` waits for the sheet, whose buttons write their index into a shared integer before
 * closing it, and that index then selects the action. Printing runs as a task of its own, while
 * saving and sharing run within the call. The screen is held by a QPointer because it may be
 * destroyed during the wait.
 */
#include "secteurs/parking/feuille_document_parking.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/chemins.h"
#include "core/erreur.h"
#include "core/taches.h"
#include "documents/fichiers_temporaires.h"
#include "documents/icones_documents.h"
#include "impression/service_impression.h"
#include "secteurs/parking/parking_pdf.h"
#include "ui/avis.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/partage.h"

namespace feuilleDocumentParking {
namespace {

// Bytes and name are taken by value, because the coroutine goes on after the call that started it
// has returned.
QCoro::Task<> imprimer(QByteArray octets, QString nom) {
  // Whatever format the dialog asks for, it gets the same bytes.
  ConstructeurPdf constructeur = [octets](FormatPdf) -> QCoro::Task<QByteArray> { co_return octets; };
  co_await ServiceImpression::instance().dialogue(std::move(constructeur), nom, ParkingPdf::format());
}

void partager(QWidget* ecran, const QByteArray& octets, const QString& nom) {
  // Its own folder, so that the file keeps its plain name.
  const QString dossier =
      QDir(fichiersTemporaires::dossier())
          .filePath(QStringLiteral("partage_") + QString::number(QDateTime::currentMSecsSinceEpoch()));
  QDir().mkpath(dossier);
  QFile f(QDir(dossier).filePath(chemins::nomFichierSur(nom) + QStringLiteral(".pdf")));
  // The file counts as written only when it opened and took the full number of bytes; otherwise an
  // empty path is passed on. It is closed first, so that buffered bytes are on disk before another
  // program reads them.
  const bool ecrit = f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
  f.close();
  partage::partagerOuSignaler(ecran, ecrit ? f.fileName() : QString(), nom, {});
}

}  // namespace

void sauvegarder(QPointer<QWidget> ecran, const QByteArray& octets, const QString& nom) {
  QString message;
  bool ok = true;
  try {
    message = QStringLiteral("Enregistré : ") + ParkingPdf::_save(octets, nom);
  } catch (const std::exception& e) {
    ok = false;
    message = QStringLiteral("Erreur de sauvegarde : ") + texteErreur(e);
  }
  // The save is already done here: a closed screen loses the message, not the file.
  if (!ecran || !ecran->isVisible()) return;
  if (ok)
    Avis::succes(message, 4000, ecran->window());
  else
    Avis::erreur(message, 4000, ecran->window());
}

namespace {
// The sheet at the bottom of the window; `choix` gets the entry's index.
QDialog* feuille(QWidget* fenetre, std::shared_ptr<int> choix) {
  auto* d = new QDialog(fenetre, Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(QStringLiteral("feuilleDocumentParking"));
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "feuille");
  auto* col = disposition::colonne(d, {18, 14, 18, 16}, 8);
  // The order matters: the index of an entry is the case number in `showOptions`, 0 to print, 1 to
  // save, 2 to share.
  const struct {
    const char* nom;
    const char* libelle;
    IconeDocument icone;
  } entrees[] = {{"afficherImprimer", "Afficher / Imprimer", IconeDocument::imprimer},
                 {"sauvegarder", "Sauvegarder", IconeDocument::pdf},
                 {"partager", "Partager", IconeDocument::partager}};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(iconeDocument(entrees[i].icone), QString::fromUtf8(entrees[i].libelle), d);
    b->setObjectName(QLatin1String(entrees[i].nom));
    b->setProperty("role", "secondaire");
    b->setMinimumHeight(44);
    QObject::connect(b, &QPushButton::clicked, d, [d, choix, i] {
      *choix = i;
      d->accept();
    });
    col->addWidget(b);
  }
  // A window 400 wide gets a sheet of 400, one of 1200 a sheet of 520.
  const int w = std::min(fenetre->width(), 520);
  const int h = std::max(d->sizeHint().height(), 180);
  poserEnBas(d, fenetre, QSize(w, h));
  return d;
}
}  // namespace

QCoro::Task<> showOptions(QPointer<QWidget> ecran, QByteArray octets, QString nom) {
  if (!ecran) co_return;
  // -1 stands for a dismissed sheet and falls to the default case. The integer is shared, so it
  // can still be read once the dialog and its buttons are gone.
  auto choix = std::make_shared<int>(-1);
  co_await dialogueDate::attendre(feuilleDocumentParking::feuille(ecran->window(), choix));
  switch (*choix) {
    case 0:
      lancerTache(imprimer(octets, nom), QStringLiteral("Impression parking"));
      break;
    case 1:
      sauvegarder(ecran, octets, nom);
      break;
    case 2:
      partager(ecran, octets, nom);
      break;
    default:
      break;
  }
}

}  // namespace feuilleDocumentParking

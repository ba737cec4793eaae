/*
 * Takes a card from its request to a PDF, then lets the user print, share, view or save it; it
 * also confirms the deletion of a template. genererPdf gathers the data and draws the card,
 * showPdfOptions writes it to a temporary file and offers the actions, and imprimerCarte draws it
 * again with the chosen face and copies. The dialogs pass their answer through a shared pointer,
 * which is read once they have closed. These are coroutines, and the screen may disappear during a
 * wait: it is held in a QPointer and tested again before it is used.
 */
#include "cartes/options_carte.h"

#include <qcoro/qcorofuture.h>
#include <QButtonGroup>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "cartes/etat_carte.h"
#include "cartes/pdf_carte.h"
#include "cartes/sources_carte.h"
#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "documents/fichiers_temporaires.h"
#include "impression/impression_routee.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

namespace {
// A modal dialog over the screen's window with its title; its layout is a QVBoxLayout.
QDialog* nouveauDialogueCarte(QWidget* ecran, const char* nom, const QString& titre) {
  // The parent is the window and not the screen, so the dialog is modal over the whole window and
  // is destroyed with it. The screen must not be null here.
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QString::fromLatin1(nom));
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(340);
  // The dialog builders get this layout back from d->layout() with a static_cast, so another kind
  // of layout here would break them.
  auto* l = disposition::colonne(d, {24, 20, 24, 20});
  auto* etiquette = new QLabel(titre, d);
  etiquette->setProperty("role", "titre");
  l->addWidget(etiquette);
  return d;
}

// Opens the dialog and waits until it closes; false when it was dismissed or its owner died.
QCoro::Task<bool> attendreDialogueCarte(QPointer<QDialog> d) {
  // The guarded pointer matters because the dialog can be deleted with its window while this
  // coroutine is suspended.
  co_return co_await dialogueDate::attendre(d) == QDialog::Accepted;
}

// Does nothing when no Navigateur is found for the screen.
void ouvrirLecteurCarte(QWidget* ecran, const QString& chemin) {
  if (auto* nav = Navigateur::de(ecran))
    nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
}

// "Annuler", which closes with no, then the confirming button; gives the latter.
QPushButton* ajouterActionsCarte(QDialog* d, QVBoxLayout* l, const char* nom, const QString& libelle) {
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  // The object name is relied on: dialogueSuppressionModele finds this button by "annuler".
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* ok = bouton::simple(libelle, d, {}, QString::fromLatin1(nom));
  actions->addWidget(annuler);
  actions->addWidget(ok);
  l->addLayout(actions);
  // Both buttons only close the dialog; what was confirmed is worked out by the code that waits
  // for it.
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  return ok;
}

QDialog* dialogueSuppressionModele(QWidget* ecran, const QString& nom) {
  QDialog* d = nouveauDialogueCarte(ecran, "SupprimerModele", QStringLiteral("Supprimer le modèle"));
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  // The name is the user's own text: shown as is, never as markup.
  auto* texte = libelle::enveloppe(QStringLiteral("Supprimer « ") + nom + QStringLiteral(" » ?"), d);
  l->addWidget(texte);
  QPushButton* supprimer = ajouterActionsCarte(d, l, "supprimer", QStringLiteral("Supprimer"));
  supprimer->setStyleSheet(QStringLiteral("background: #D32F2F; color: white;"));
  // The first focus goes to Annuler, so a key pressed straight away does not confirm the deletion.
  clavier::premierFocus(d, d->findChild<QPushButton*>(QStringLiteral("annuler")));
  return d;
}

// These names are visible throughout the file, and local variables called imprimer hide the
// enumerator in some functions. The value aucune stands for a dialog closed without a choice.
enum ActionCarteGeneree { aucune, imprimer, partager, afficher, sauvegarder };

// The dialog writes into choix at each click, before any confirmation. Cancelling is harmless
// because askPrintOptions then drops the whole object.
QDialog* dialogueOptionsImpressionCarte(QWidget* ecran, std::shared_ptr<cartes::ChoixImpressionCarte> choix) {
  QDialog* d = nouveauDialogueCarte(ecran, "OptionsImpressionCarte", QStringLiteral("Options d'impression"));
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  auto* faceTitre = new QLabel(QStringLiteral("Face à imprimer"), d);
  faceTitre->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px;"));
  l->addWidget(faceTitre);
  l->addSpacing(8);
  auto* puces = disposition::ligne(6);
  auto* groupe = new QButtonGroup(d);
  groupe->setExclusive(true);
  // The third column is the value passed on to the drawing, not a label: it must stay as the page
  // selection expects it, whatever text the chip shows.
  const struct {
    const char* nom;
    const char* libelle;
    const char* face;
  } faces[] = {{"faceRecto", "Recto", "recto"},
               {"faceVerso", "Verso", "verso"},
               {"faceLesDeux", "Recto + Verso", "les deux"}};
  for (const auto& f : faces) {
    auto* b = bouton::simple(QString::fromUtf8(f.libelle), d, "puce", QString::fromLatin1(f.nom));
    b->setCheckable(true);
    // The initial face must equal one of the three strings exactly, otherwise the dialog opens
    // with no chip selected.
    b->setChecked(choix->face == QLatin1String(f.face));
    groupe->addButton(b);
    // The face is copied into the lambda as a QString because the click comes long after the loop
    // variable is gone.
    QObject::connect(b, &QPushButton::clicked, d,
                     [choix, face = QString::fromLatin1(f.face)] { choix->face = face; });
    puces->addWidget(b);
  }
  puces->addStretch(1);
  l->addLayout(puces);
  l->addSpacing(14);
  auto* copiesTitre = new QLabel(QStringLiteral("Copies"), d);
  copiesTitre->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px;"));
  l->addWidget(copiesTitre);
  l->addSpacing(4);
  auto* ligne = new QHBoxLayout;
  auto* moins = new QToolButton(d);
  moins->setObjectName(QStringLiteral("copiesMoins"));
  moins->setText(QStringLiteral("−"));
  moins->setAccessibleName(QStringLiteral("Moins"));
  auto* nombre = libelle::simple(QStringLiteral("1"), d, {}, QStringLiteral("copies"));
  nombre->setAlignment(Qt::AlignCenter);
  nombre->setFixedWidth(48);
  nombre->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 24px;"));
  auto* plus = new QToolButton(d);
  plus->setObjectName(QStringLiteral("copiesPlus"));
  plus->setText(QStringLiteral("+"));
  plus->setAccessibleName(QStringLiteral("Plus"));
  ligne->addWidget(moins);
  ligne->addWidget(nombre);
  ligne->addWidget(plus);
  ligne->addStretch(1);
  l->addLayout(ligne);
  // Captures plain pointers to children of d. The connections below use d as their context, so
  // they end with the dialog and its widgets.
  auto redessiner = [choix, moins, plus, nombre] {
    nombre->setText(QString::number(choix->copies));
    // Keeps the count within 1 to 20: at 2 a click still gives 1 and then disables the button, and
    // at 19 the other one gives 20 and stops there.
    moins->setEnabled(choix->copies >= 2);
    plus->setEnabled(choix->copies <= 19);
  };
  // Replaces the "1" set at creation by the real starting count and sets both buttons to match.
  redessiner();
  QObject::connect(moins, &QToolButton::clicked, d, [choix, redessiner] {
    // The bound is tested here too, so the count stays in range whatever the state of the button.
    if (choix->copies >= 2) --choix->copies;
    redessiner();
  });
  QObject::connect(plus, &QToolButton::clicked, d, [choix, redessiner] {
    if (choix->copies <= 19) ++choix->copies;
    redessiner();
  });
  l->addSpacing(12);
  QPushButton* imprimer = ajouterActionsCarte(d, l, "imprimer", QStringLiteral("Imprimer"));
  // Enter confirms the printing.
  imprimer->setDefault(true);
  clavier::premierFocus(d, imprimer);
  return d;
}

// choix keeps its starting value, aucune, when the dialog is closed without a click on an action.
QDialog* dialogueCarteGeneree(QWidget* ecran, std::shared_ptr<int> choix) {
  QDialog* d = nouveauDialogueCarte(ecran, "CarteGeneree", QStringLiteral("Carte générée"));
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  l->setSpacing(10);
  l->addWidget(new QLabel(QStringLiteral("Choisissez une action"), d));
  const struct {
    ActionCarteGeneree action;
    const char* nom;
    const char* libelle;
  } boutons[] = {{imprimer, "imprimer", "Imprimer"},
                 {partager, "partager", "Partager"},
                 {afficher, "afficher", "Afficher"},
                 {sauvegarder, "sauvegarder", "Sauvegarder"}};
  for (const auto& b : boutons) {
    auto* bouton = bouton::simple(QString::fromUtf8(b.libelle), d, {}, QString::fromLatin1(b.nom), 40);
    if (b.action == imprimer) {
      // A theme without this icon gives an empty one, and the button then shows only its text.
      bouton->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
      bouton->setStyleSheet(QStringLiteral("background: #002060; color: white;"));
      clavier::premierFocus(d, bouton);
    } else {
      bouton->setProperty("role", "discret");
    }
    // The choice is stored before accept(), because closing the dialog resumes showPdfOptions,
    // which reads it. The action is copied since b ends with the loop.
    QObject::connect(bouton, &QPushButton::clicked, d, [d, choix, a = b.action] {
      *choix = a;
      d->accept();
    });
    l->addWidget(bouton);
  }
  return d;
}
}  // namespace

namespace cartes {
// In genererPdf the base contains the holder's number, so it goes through nomFichierSur before
// becoming a file name.
QString ecrireTemporaire(const QByteArray& pdf, const QString& base) {
  return fichiersTemporaires::ecrire(chemins::nomFichierSur(base + QLatin1Char('_')), QStringLiteral(".pdf"),
                                     pdf);
}

// Gives the path of the copy, or an empty string when there is no documents folder or the copy
// fails. The time in the name keeps successive saves of one card apart.
QString sauvegarderCarte(const QString& temporaire, const QString& base) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  if (dossier.isEmpty()) return {};
  const QString nom =
      chemins::nomFichierSur(base + QLatin1Char('_') + horloge::maintenant().toString(formatsDate::kFichier) +
                             QStringLiteral(".pdf"));
  const QString cible = QDir(dossier).filePath(nom);
  // QFile::copy refuses to overwrite, so a file already saved under the same name has to go first.
  // Removing a file that does not exist has no effect.
  QFile::remove(cible);
  return QFile::copy(temporaire, cible) ? cible : QString();
}

// An empty result means that nothing should be printed: the screen is gone, or the dialog was
// cancelled or dismissed.
QCoro::Task<std::optional<ChoixImpressionCarte>> askPrintOptions(QPointer<QWidget> ecran) {
  if (!ecran) co_return std::nullopt;
  auto choix = std::make_shared<ChoixImpressionCarte>();
  const bool imprimer = co_await attendreDialogueCarte(dialogueOptionsImpressionCarte(ecran, choix));
  if (!imprimer) co_return std::nullopt;
  // Returned as a copy, since the dialog's lambdas may still share the object.
  co_return *choix;
}

// Reports its own failures through dire, so a caller has no printing error to catch. The
// parameters are taken by value because they must outlast the waits.
QCoro::Task<> imprimerCarte(QPointer<QWidget> ecran, QString base, ReconstructeurCarte reconstruire,
                            DireCarte dire) {
  try {
    if (!ecran) co_return;
    const std::optional<ChoixImpressionCarte> choix = co_await askPrintOptions(ecran);
    if (!choix) co_return;
    // The copies of a bulk are drawn again card by card: off the interface's thread.
    QFuture<QPair<QByteArray, QString>> tirage = QtConcurrent::run(
        [reconstruire, face = choix->face, copies = choix->copies]() -> QPair<QByteArray, QString> {
          // The exception is turned into text on the worker thread: QtConcurrent would deliver an
          // ordinary one as QUnhandledException. In the pair, an empty second member means
          // success.
          try {
            return {reconstruire(face, copies), QString()};
          } catch (...) {
            return {QByteArray(), texteErreurCourante(std::current_exception())};
          }
        });
    const QPair<QByteArray, QString> tire = co_await tirage;
    // Thrown again on this side of the wait, so that drawing errors and printing errors end in the
    // same message below.
    if (!tire.second.isEmpty()) throw ErreurMeruva(tire.second);
    if (!ecran) co_return;
    const QByteArray pdf = tire.first;
    // The card pages keep their own size whatever page the printing offers.
    ConstructeurPdf source = [pdf](FormatPdf) -> QCoro::Task<QByteArray> { co_return pdf; };
    OptionsImpression options;
    options.nom = base;
    co_await ImpressionRoutee::layoutPdf(std::move(source), UsageImpression::document, options);
  } catch (...) {
    // With the screen closed there is nobody left to tell, and dire itself may be empty.
    if (ecran && dire)
      dire(QStringLiteral("Impression impossible : ") + texteErreurCourante(std::current_exception()),
           QColor(kRougeCarte));
  }
}

// Unlike imprimerCarte, lets a failed write of the temporary file escape: the caller has to catch
// it, as genererPdf does.
QCoro::Task<> showPdfOptions(QPointer<QWidget> ecran, QByteArray pdf, QString base,
                             ReconstructeurCarte reconstruire, DireCarte dire) {
  // A bulk document weighs tens of megabytes: written by a worker thread, its failure thrown here.
  QFuture<QPair<QString, QString>> ecriture = QtConcurrent::run([pdf, base]() -> QPair<QString, QString> {
    try {
      // Same convention as for the printing: the path and no text on success, an empty path and
      // the error text on failure.
      return {ecrireTemporaire(pdf, base), QString()};
    } catch (...) {
      return {QString(), texteErreurCourante(std::current_exception())};
    }
  });
  // Only the writer needed the bytes: the caller's copy decides where they are let go.
  pdf = QByteArray();
  const QPair<QString, QString> ecrit = co_await ecriture;
  if (!ecrit.second.isEmpty()) throw ErreurMeruva(ecrit.second);
  const QString temporaire = ecrit.first;
  if (!ecran) co_return;
  // Starting from aucune, a dismissed dialog reaches the default case below and nothing happens.
  auto choix = std::make_shared<int>(aucune);
  co_await attendreDialogueCarte(dialogueCarteGeneree(ecran, choix));
  if (!ecran) co_return;
  switch (*choix) {
    // Printing does not use the temporary file: the card is drawn again, since the face and the
    // number of copies are not known until the next dialog.
    case imprimer:
      co_await imprimerCarte(ecran, base, std::move(reconstruire), dire);
      break;
    case partager:
      partage::partagerOuSignaler(ecran, temporaire, {}, {});
      break;
    case afficher:
      ouvrirLecteurCarte(ecran, temporaire);
      break;
    case sauvegarder: {
      // Storage permission is asked for only on this path, when a copy is about to be written to
      // the documents folder.
      const bool permis = co_await Autorisations::accordee(Permission::Stockage);
      // The permission request is another wait, so the screen is tested again along with the
      // answer.
      if (!permis || !ecran) co_return;
      const QString copie = sauvegarderCarte(temporaire, base);
      // The reader opens the saved copy here, whereas "Afficher" opens the temporary file.
      if (!copie.isEmpty() && ecran) ouvrirLecteurCarte(ecran, copie);
      break;
    }
    default:
      break;
  }
}

// True means the deletion was confirmed and handed to etat; false covers a missing argument, a
// refusal and a closed screen. etat and prefs are plain pointers used after the wait, so they must
// live at least as long as the screen.
QCoro::Task<bool> deleteCustom(QPointer<QWidget> ecran, EtatCarte* etat, QString id, QString nom,
                               PreferencesStore* prefs) {
  if (!ecran || !etat || !prefs) co_return false;
  const bool oui = co_await attendreDialogueCarte(dialogueSuppressionModele(ecran, nom));
  if (!oui || !ecran) co_return false;
  etat->supprimerModele(id, *prefs);
  co_return true;
}

// Depends only on its arguments, so a reprint gives the same design with another face or count.
// Out-of-range model and palette numbers are clamped by the table lookups.
QByteArray pdfPreset(const DonneesCarte& d, int model, int palette, const PresetTweak& tweak,
                     const QString& face, int copies) {
  // The cartes:: prefix is required because the parameter palette hides the function. The style
  // and colours go to the recto alone; the verso takes just the tweak.
  const PageCarte recto = pageRecto(d, style(model), cartes::palette(palette), tweak);
  const PageCarte verso = pageVerso(d, tweak);
  return pdfCartes(pagesImpression(recto, verso, face, copies), QStringLiteral("Carte"));
}

// The request is taken by value, since a reference could dangle while the photo is being read.
QCoro::Task<DonneesCarte> donneesDemande(DemandePdfCarte demande) {
  DonneesCarte d = ProfilCarte::de(demande.genre).donnees(demande.titulaire, demande.contexte);
  // A switched-off photo is not even read.
  if (d.avecPhoto) {
    const QByteArray photo = co_await octetsPhoto(demande.titulaire, demande.photoChoisie);
    // Empty or unreadable bytes give a null QImage rather than an error, so the card can still be
    // drawn; the same holds for the logo.
    d.photo = QImage::fromData(photo);
  }
  d.logo = QImage::fromData(octetsFichier(fileOrNull(demande.logo)));
  co_return d;
}

QCoro::Task<> genererPdf(QPointer<QWidget> ecran, DemandePdfCarte demande, DireCarte dire) {
  try {
    const ProfilCarte& profil = ProfilCarte::de(demande.genre);
    const DonneesCarte d = co_await donneesDemande(demande);
    // This first drawing is made directly, whereas a reprint goes through a worker thread in
    // imprimerCarte.
    const QByteArray pdf = pdfPreset(d, demande.model, demande.palette, demande.tweak);
    if (!ecran) co_return;
    // A number "A12" gives the base "carte_A12", from which the temporary file, the saved copy and
    // the print job take their names.
    const QString base = QStringLiteral("carte_") + profil.numero(demande.titulaire);
    // Holds copies of the data and nothing of the screen, because imprimerCarte runs it later on a
    // worker thread.
    ReconstructeurCarte reconstruire = [d, m = demande.model, pal = demande.palette, t = demande.tweak](
                                           QString face, int copies) {
      return pdfPreset(d, m, pal, t, face, copies);
    };
    // Awaited inside the try, so a temporary file that cannot be written is reported below like a
    // failed drawing.
    co_await showPdfOptions(ecran, pdf, base, std::move(reconstruire), dire);
  } catch (...) {
    if (ecran && dire)
      dire(QStringLiteral("Erreur génération : ") + texteErreurCourante(std::current_exception()),
           QColor(kRougeCarte));
  }
}
}  // namespace cartes

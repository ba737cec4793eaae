/*
 * Shows a subscriber's service receipt and lets the user print it on a ticket, open it in A4 or
 * share it. The constructor starts reading the firm's header, then builds the card; the first
 * display opens the action sheet by itself, and the button opens it again. Each action marks the
 * screen busy, waits for the header, builds its PDF from `entrees()` and hands it on. They share
 * `_e`, filled in two stages: the caller's values at once, the header when its reading ends. The
 * screen may be closed during a wait, so a coroutine checks `self` before touching members again.
 */
#include "secteurs/abonnements/imprimer_prestation_abonne.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/taches.h"
#include "impression/format_pdf.h"
#include "impression/impression_routee.h"
#include "impression/largeur_ticket.h"
#include "ui/avis.h"
#include "ui/barre_attente.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/feuille_actions.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/police.h"
#include "ui/voile.h"

namespace imprimerPrestationAbonne {
namespace {
const QString kTache = QStringLiteral("Reçu de prestations");

// A value that is not a list gives no rows rather than an error.
Rows lignesDe(const QVariant& v) {
  Rows r;
  for (const QVariant& e : v.toList()) r << e.toMap();
  return r;
}

// An empty path means that no working copy could be placed. QSaveFile writes beside the target and
// replaces it at `commit`, so a full disk or a short write leaves the earlier file whole instead
// of a truncated PDF.
void ecrire(const QString& chemin, const QByteArray& octets) {
  if (chemin.isEmpty()) throw ErreurMeruva(copieTravail::texteEchec());
  QSaveFile f(chemin);
  if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
    throw ErreurMeruva(f.errorString());
}

// A dialog of full-width entries under a title and a line; each entry closes it, then acts.
}  // namespace
}  // namespace imprimerPrestationAbonne

ImprimerPrestationAbonne::ImprimerPrestationAbonne(Row abonne, Rows lignes, QString iu, QString titre,
                                                   QString modePaiement, QString note, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ImprimerPrestationAbonne"));
  _e.abonne = std::move(abonne);
  _e.lignes = std::move(lignes);
  _e.iu = std::move(iu);
  _e.titre = std::move(titre);
  _e.modePaiement = std::move(modePaiement);
  _e.note = std::move(note);
  // Started before the widgets exist, which works because the loading touches `_e` and its flag
  // but no widget. The caller's values are already in `_e` by now, and the loading leaves them
  // alone.
  lancerTache(_loadHeaderData(), imprimerPrestationAbonne::kTache);

  auto* racine = disposition::colonne(this, {});
  racine->addWidget(barreTitre(this, _e.titre));
  auto* corps = disposition::colonne(nullptr, {16, 16, 16, 16}, 12);
  auto* carte = carte::cadre(this, QStringLiteral("carteRecu"));
  auto* lc = disposition::colonne(carte, {16, 14, 16, 14});
  auto* nom = libelle::enveloppe(recuPrestation::_s(_e.abonne.value(QStringLiteral("nom"))), carte, {},
                                 QStringLiteral("nomAbonne"));
  QFont fn = nom->font();
  fn.setPixelSize(18);
  fn.setBold(true);
  nom->setFont(fn);
  lc->addWidget(nom);
  auto* iuAbonne =
      libelle::enveloppe(QStringLiteral("IU: ") + recuPrestation::_s(_e.abonne.value(QStringLiteral("iu"))),
                         carte, "discret", QStringLiteral("iuAbonne"));
  lc->addWidget(iuAbonne);
  auto* filet = new QFrame(carte);
  filet->setFrameShape(QFrame::HLine);
  lc->addWidget(filet);
  lc->addWidget(libelle::enveloppe(QString::number(_e.lignes.size()) + QStringLiteral(" prestation(s)"),
                                   carte, {}, QStringLiteral("nombreLignes")));
  // One bold label per currency, so a receipt mixing two currencies shows two totals and not one
  // meaningless sum.
  for (const auto& [dev, total] : recuPrestation::_totauxParDevise(_e.lignes)) {
    auto* t =
        libelle::enveloppe(QStringLiteral("Total ") + dev + QStringLiteral(" : ") + montants::formatFr(total),
                           carte, {}, QStringLiteral("totalDevise"));
    police::gras(t);
    lc->addWidget(t);
  }
  corps->addWidget(carte);

  _spinner = barreAttente::creer(this, QStringLiteral("indicateurOccupe"));
  _spinner->setFixedWidth(160);
  _spinner->hide();
  corps->addWidget(_spinner, 0, Qt::AlignHCenter);
  _options = bouton::simple(QStringLiteral("🖨  Réimprimer / Options"), this, "primaire",
                            QStringLiteral("boutonOptions"));
  _options->setFixedHeight(50);
  connect(_options, &QPushButton::clicked, this, &ImprimerPrestationAbonne::montrerImpression);
  corps->addWidget(_options);
  corps->addStretch(1);
  racine->addLayout(corps, 1);
  clavier::retour(this);
  clavier::actionPrincipale(this, _options);
  clavier::premierFocus(this, _options);
}

QWidget* ImprimerPrestationAbonne::depuisArguments(const QVariantMap& a) {
  // Missing arguments become empty values, not errors. The screen is created without a parent, so
  // the caller must take ownership of it.
  return new ImprimerPrestationAbonne(
      a.value(QStringLiteral("abonne")).toMap(),
      imprimerPrestationAbonne::lignesDe(a.value(QStringLiteral("lignes"))),
      a.value(QStringLiteral("iu")).toString(), a.value(QStringLiteral("titre")).toString(),
      a.value(QStringLiteral("modePaiement")).toString(), a.value(QStringLiteral("note")).toString());
}

EntreesRecuPrestation ImprimerPrestationAbonne::entrees() const {
  // A copy with a fresh time: a receipt opened at 9:00 and printed at 9:20 bears 9:20, and `_e`
  // itself keeps no moment from an earlier print.
  EntreesRecuPrestation e = _e;
  e.moment = horloge::maintenant();
  return e;
}

void ImprimerPrestationAbonne::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Coming back from the PDF viewer can show the screen again; the flag keeps the sheet from
  // reopening each time.
  if (!_premierAffichage) return;
  _premierAffichage = false;
  // Put off to the next turn of the event loop, so the sheet opens after this event has been
  // handled. With `this` as context, the call is dropped if the screen is destroyed first.
  QTimer::singleShot(0, this, &ImprimerPrestationAbonne::montrerImpression);
}

QCoro::Task<> ImprimerPrestationAbonne::_loadHeaderData() {
  QPointer<ImprimerPrestationAbonne> self(this);
  // The header is read into a separate object and copied field by field: assigning the whole of it
  // to `_e` would wipe the subscriber, the lines and the title given to the constructor.
  EntreesRecuPrestation t;
  recuPrestation::lireTextes(t);
  // The documents folder may sit on slow storage: the first frame and its dialog never wait for it.
  t.logo = co_await QtConcurrent::run(&recuPrestation::lireLogo);
  if (!self) co_return;
  _e.entreprise = t.entreprise;
  _e.succursale = t.succursale;
  _e.adresse = t.adresse;
  _e.telephone = t.telephone;
  _e.mentionPerso = t.mentionPerso;
  _e.mention = t.mention;
  _e.meruva = t.meruva;
  _e.user = t.user;
  _e.logo = t.logo;
  // The flag is set before the signal: actions already waiting are woken by the signal, and later
  // ones see the flag and do not wait.
  _enteteChargee = true;
  Q_EMIT enteteChargee();
}

// The flag has to be tested first, because a signal already emitted does not come again and the
// wait would not end. Callers check their own QPointer afterwards, since the screen may have
// closed in the meantime.
QCoro::Task<> ImprimerPrestationAbonne::attendreEntete() {
  // An action picked before the header arrived still prints the firm's letterhead.
  if (!_enteteChargee) co_await qCoro(this, &ImprimerPrestationAbonne::enteteChargee);
}

// The button leads back to the action sheet, so disabling it keeps a second action from being
// started there while one runs. Each action must call this with false on every path where the
// screen still exists, errors included.
void ImprimerPrestationAbonne::_setBusy(bool oui) {
  _busy = oui;
  _spinner->setVisible(oui);
  _options->setEnabled(!oui);
}

void ImprimerPrestationAbonne::_snack(const QString& texte, bool erreur) {
  // An action may finish after the user has moved to another screen; its message is then dropped
  // rather than shown over something else.
  if (!isVisible()) return;
  if (erreur)
    Avis::erreur(texte, Avis::kDureeLongueMs, window());
  else
    Avis::succes(texte, 3000, window());
}

void ImprimerPrestationAbonne::montrerImpression() {
  QPointer<ImprimerPrestationAbonne> self(this);
  // Turns a member coroutine into a sheet entry. Nothing runs until the entry is picked, and the
  // QPointer makes the entry do nothing if the screen is gone by then.
  const auto action = [self](QCoro::Task<> (ImprimerPrestationAbonne::*m)()) {
    return [self, m] {
      if (self) lancerTache((self->*m)(), imprimerPrestationAbonne::kTache);
    };
  };
  FeuilleActions f;
  f.nom = QStringLiteral("dialogueActions");
  f.titre = _e.titre;
  f.texte = QStringLiteral("Choisissez une action :");
  f.actions = {
      {QStringLiteral("🧾  Impression Thermique"), "actionThermique", "attention",
       action(&ImprimerPrestationAbonne::imprimerThermique)},
      {QStringLiteral("📄  Impression / Aperçu A4"), "actionA4", "primaire",
       action(&ImprimerPrestationAbonne::_openA4)},
      {QStringLiteral("⇪  Partager"), "actionPartager", "succes", action(&ImprimerPrestationAbonne::_share)},
      {QStringLiteral("Fermer"), "actionFermer", "discret", {}}};
  ouvrirFeuilleActions(this, f);
}

QCoro::Task<> ImprimerPrestationAbonne::imprimerThermique() {
  QPointer<ImprimerPrestationAbonne> self(this);
  _setBusy(true);
  co_await attendreEntete();
  if (!self) co_return;
  try {
    // The ticket's width is fixed here, in points: the default is given in millimetres and
    // multiplied by `kPointsParMm`.
    const QByteArray pdf = recuPrestation::_generateThermique(
        entrees(), LargeurTicket::largeurPdfOu(recuPrestation::kLargeurDefautMm * kPointsParMm));
    // The format asked for by the print path is ignored: the bytes are already laid out for the
    // ticket, and each call returns the same document.
    ConstructeurPdf c = [pdf](FormatPdf) -> QCoro::Task<QByteArray> { co_return pdf; };
    co_await ImpressionRoutee::layoutPdf(std::move(c), UsageImpression::recu);
  } catch (const std::exception& ex) {
    // Printing suspends this coroutine, so the screen may have been destroyed before the error
    // arrives. Both this message and the busy reset need the check.
    if (self) _snack(QStringLiteral("Erreur impression thermique: ") + texteErreur(ex));
  }
  if (self) _setBusy(false);
}

QString ImprimerPrestationAbonne::_cheminPartage() const {
  // The name depends on the operation number alone, so sharing the same receipt again replaces the
  // previous working copy instead of adding another.
  return copieTravail::chemin(QStringLiteral("recu_prestation_") + _e.iu + QStringLiteral(".pdf"));
}

QCoro::Task<> ImprimerPrestationAbonne::_openA4() {
  QPointer<ImprimerPrestationAbonne> self(this);
  _setBusy(true);
  co_await attendreEntete();
  if (!self) co_return;
  try {
    // The operation number comes from server rows: the working copy's name makes it safe.
    const QString chemin =
        copieTravail::ecrire(recuPrestation::_generatePdf(entrees()), QStringLiteral("recu_") + _e.iu);
    // `ecrire` reports failure by an empty path; throwing sends it through the same message as a
    // failed generation.
    if (chemin.isEmpty()) throw ErreurMeruva(copieTravail::texteEchec());
    // If the user has left the screen meanwhile, the file stays written but no sheet opens over
    // the new screen.
    if (isVisible()) _showPdfOptions(chemin);
  } catch (const std::exception& ex) {
    _snack(QStringLiteral("Erreur génération A4: ") + texteErreur(ex));
  }
  _setBusy(false);
  co_return;
}

// The three entries work on the one file already generated, so what is viewed, shared or saved is
// the same document with the same time.
void ImprimerPrestationAbonne::_showPdfOptions(const QString& chemin) {
  QPointer<ImprimerPrestationAbonne> self(this);
  FeuilleActions f;
  f.nom = QStringLiteral("dialogueDocument");
  f.titre = QStringLiteral("Document généré");
  f.actions = {
      {QStringLiteral("Afficher"), "documentAfficher", "primaire",
       [self, chemin] {
         if (self)
           if (auto* nav = Navigateur::de(self))
             nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
       }},
      {QStringLiteral("Partager"), "documentPartager", "secondaire",
       [self, chemin] {
         if (!self) return;
         if (!partage::partager({chemin, QStringLiteral("Reçu - ") + self->_e.entreprise, QString()}))
           self->_snack(QStringLiteral("Erreur partage: partage impossible"));
       }},
      {QStringLiteral("Sauvegarder"), "documentSauvegarder", "secondaire", [self, chemin] {
         if (self) self->_sauvegarder(chemin);
       }}};
  ouvrirFeuilleActions(this, f);
}

void ImprimerPrestationAbonne::_sauvegarder(const QString& chemin) {
  try {
    const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
    if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("dossier Quovane inaccessible"));
    const QString copie = QDir(dossier).filePath(QStringLiteral("recu_") +
                                                 horloge::maintenant().toString(formatsDate::kFichier) +
                                                 QStringLiteral(".pdf"));
    // QFile::copy refuses to overwrite, so a file left by a save with the same timestamp has to go
    // first. If it cannot be removed, the copy fails and the error is shown.
    if (QFile::exists(copie)) QFile::remove(copie);
    QFile source(chemin);
    if (!source.copy(copie)) throw ErreurMeruva(source.errorString());
    // The viewer opens the saved copy, not the working one, so the path it receives is the file
    // the user keeps.
    if (isVisible())
      if (auto* nav = Navigateur::de(this))
        nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), copie}});
  } catch (const std::exception& ex) {
    _snack(QStringLiteral("Erreur sauvegarde: ") + texteErreur(ex));
  }
}

QCoro::Task<> ImprimerPrestationAbonne::_share() {
  QPointer<ImprimerPrestationAbonne> self(this);
  _setBusy(true);
  co_await attendreEntete();
  if (!self) co_return;
  try {
    const QString chemin = _cheminPartage();
    imprimerPrestationAbonne::ecrire(chemin, recuPrestation::_generatePdf(entrees()));
    // A refused share is turned into an exception, so that it ends in the same message as a failed
    // write and the busy state is still cleared below.
    if (!partage::partager({chemin, QStringLiteral("Reçu prestations - ") + _e.entreprise,
                            QStringLiteral("Reçu de prestations de ") + _e.entreprise}))
      throw ErreurMeruva(QStringLiteral("partage impossible"));
  } catch (const std::exception& ex) {
    _snack(QStringLiteral("Erreur partage: ") + texteErreur(ex));
  }
  _setBusy(false);
  co_return;
}

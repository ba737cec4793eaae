/*
 * Builds the web address a worker's phone opens to check in, encodes it as a QR code and shows
 * that code in a dialog. While the dialog is open, a repeating timer reads the clock, rebuilds the
 * address for the current day and hands it to the QrPresence widget, so the code changes at
 * midnight by itself. The widget separates the two costs: setTexte encodes and keeps the drawing,
 * paintEvent only draws what was kept.
 */
#include "secteurs/personnel/presence_qr.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/serveur_client.h"
#include "impression/codes_barres_pdf.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace presenceQr {
namespace {
// The text is encoded as UTF-8 bytes, so "A&é" becomes "A%26%C3%A9" and an identifier cannot open
// a new query parameter. The result is plain ASCII, which is why fromLatin1 loses nothing.
QString composant(const QString& t) {
  // What encodeURIComponent leaves as is, beside the unreserved characters.
  return QString::fromLatin1(QUrl::toPercentEncoding(t, "!'()*"));
}

QLabel* texture(const QString& t, QWidget* parent, const char* nom) {
  auto* l = libelle::simple(t, parent, {}, QString::fromLatin1(nom));
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(true);
  return l;
}
}  // namespace
}  // namespace presenceQr

namespace presenceQr {
// Only the host and port of the base address are used: its scheme and path are dropped.
QString adresse(const QString& idm, const QString& idSuc, const QDate& jour) {
  const QUrl base(ServeurClient::adresseBase());
  QString hote = base.host();
  // QUrl::port() is -1 when the address names no port; the suffix is then left out and https
  // applies its default.
  if (base.port() > 0) hote += QLatin1Char(':') + QString::number(base.port());
  return QStringLiteral("https://") + hote + QString::fromLatin1(kCheminCheckin) + QStringLiteral("?idm=") +
         composant(idm) + QStringLiteral("&suc=") + composant(idSuc) + QStringLiteral("&date=") +
         jour.toString(formatsDate::kJourStocke);
}

QDialog* montrerDialogue(QWidget* ecran, const QString& idm, const QString& idSuc) {
  auto* d = new QDialog(ecran ? ecran->window() : nullptr);
  d->setObjectName(QStringLiteral("dialogueQrPresence"));
  d->setWindowTitle(QStringLiteral("QR de pointage présence"));
  // The dialog frees itself once closed, so a caller that keeps the returned pointer needs a
  // QPointer.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  auto* racine = disposition::colonne(d, {16, 14, 16, 12});
  auto* titre = presenceQr::texture(QStringLiteral("QR de pointage présence"), d, "titreQrPresence");
  titre->setProperty("role", "titre");
  racine->addWidget(titre);
  auto* defile = defilement::zone(d);
  auto* porteur = surface::fond(defile, "transparent");
  auto* v = new QVBoxLayout(porteur);
  v->setSpacing(10);
  auto* heure = presenceQr::texture({}, porteur, "heureQr");
  heure->setProperty("role", "accent");
  heure->setStyleSheet(QStringLiteral("font-size: 40px; font-weight: bold;"));
  v->addWidget(heure);
  auto* qr = new QrPresence(porteur);
  qr->setObjectName(QStringLiteral("qrPresence"));
  qr->setCote(240);
  v->addWidget(qr, 0, Qt::AlignHCenter);
  auto* validite = presenceQr::texture({}, porteur, "validiteQr");
  validite->setProperty("role", "accent");
  validite->setStyleSheet(QStringLiteral("font-weight: bold;"));
  v->addWidget(validite);
  auto* aide = presenceQr::texture(
      QStringLiteral("Le travailleur scanne ce QR avec son smartphone, choisit Arrivée ou Départ "
                     "puis saisit son numéro de téléphone. Le QR se met à jour automatiquement "
                     "chaque jour."),
      porteur, "aideQr");
  aide->setProperty("role", "discret");
  v->addWidget(aide);
  defile->setWidget(porteur);
  racine->addWidget(defile, 1);
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), d, "primaire", QStringLiteral("fermerQr"));
  racine->addWidget(fermer, 0, Qt::AlignRight);

  auto* minuterie = new Minuterie(d);
  minuterie->setObjectName(QStringLiteral("horlogeQr"));
  minuterie->setRepetee(true);
  // The identifiers are captured by copy because the timer calls this long after the function's
  // references have ended. The widgets are children of the dialog, which is also the context of
  // the connection.
  const auto tic = [heure, qr, validite, idm, idSuc] {
    const QDateTime m = horloge::maintenant();
    heure->setText(m.toString(formatsDate::kHeureSecondes));
    qr->setTexte(adresse(idm, idSuc, m.date()));
    validite->setText(QStringLiteral("Valable pour le ") + m.date().toString(formatsDate::kJour));
  };
  // Fills the labels and the code before the dialog opens; otherwise they would stay blank until
  // the first tick.
  tic();
  QObject::connect(minuterie, &Minuterie::ecoulee, d, tic);
  QObject::connect(fermer, &QPushButton::clicked, d, [d, minuterie] {
    minuterie->arreter();
    d->accept();
  });
  // Escape, the window's close button or the screen going away: the clock stops with the dialog.
  QObject::connect(d, &QDialog::finished, minuterie, &Minuterie::arreter);
  clavier::premierFocus(d, fermer);
  // A 600 px window gives 560; a 300 px window gives 260, which the resize below raises to 360.
  const int haut = ecran ? std::min(640, ecran->window()->height() - 40) : 640;
  d->resize(400, std::max(360, haut));
  d->open();
  minuterie->demarrer(1000);
  return d;
}
}  // namespace presenceQr

QrPresence::QrPresence(QWidget* parent) : QWidget(parent) { setCote(240); }
// Defined here, where DessinCode is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
QrPresence::~QrPresence() = default;

void QrPresence::setCote(int cote) { setFixedSize(cote, cote); }

void QrPresence::setTexte(const QString& texte) {
  // The test on _dessin matters after a failed encoding: the same text is then tried again instead
  // of being taken as done.
  if (texte == _texte && _dessin) return;
  _texte = texte;
  try {
    _dessin = std::make_unique<DessinCode>(encoderCode(SymboleCode::qr, texte, CorrectionQr::M));
    ++_encodages;
  } catch (const std::exception& e) {
    // The former drawing is dropped too, so a code for another text is not left on screen.
    _dessin.reset();
    qWarning().noquote() << QStringLiteral("QR de présence : ") + QString::fromUtf8(e.what());
  }
  update();
}

void QrPresence::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // The white ground is already painted, so a missing drawing shows as a blank square.
  if (!_dessin) return;
  // Smoothing would put grey edges between modules; a scanner reads sharp ones better.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  // A quiet zone of about four modules on a white square.
  const double marge = width() * 0.06;
  // At a side of 240 the margin is 14.4, which leaves a square of 211.2 for the code.
  dessinerCodePdf(p, *_dessin, QRectF(marge, marge, width() - 2 * marge, height() - 2 * marge), true);
}

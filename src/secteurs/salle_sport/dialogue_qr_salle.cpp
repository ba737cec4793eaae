/*
 * Shows a check-in address as a QR code in a dialog and, unless the model is "C", lets the user
 * hand that address to a callback. The constructor builds the widgets, starts a one-second timer
 * for model C and then draws once. Each redraw asks _buildUrl for a new address, which reads the
 * clock in model C. The timer and the redraw share the countdown, and a caption set by the opener
 * takes precedence over the built-in ones.
 */
#include "secteurs/salle_sport/dialogue_qr_salle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/horloge.h"
#include "core/minuterie.h"
#include "secteurs/salle_sport/code_qr_salle.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/voile.h"

namespace dialogueQrSalle {
namespace {
// The excluded characters make the result match JavaScript's encodeURIComponent. A value such as
// "A&B c" becomes "A%26B%20c", so it cannot open a new query parameter.
QString composante(const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v, "!~*'()")); }
}  // namespace
}  // namespace dialogueQrSalle

DialogueQrSalle::DialogueQrSalle(QWidget* parent, QString page, QString idm, QString suc, QString modele,
                                 std::function<void(const QString&)> pdf, QString titre)
    : QDialog(parent),
      _page(std::move(page)),
      _idm(std::move(idm)),
      _suc(std::move(suc)),
      _modele(std::move(modele)) {
  setObjectName(QStringLiteral("qrSalle"));
  setWindowTitle(titre);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* l = disposition::colonne(this, {22, 18, 22, 16}, 12);
  auto* t = new QLabel(titre, this);
  t->setProperty("role", "titre");
  t->setAlignment(Qt::AlignCenter);
  l->addWidget(t);
  _code = new CodeQrSalle(230, 12, this);
  _code->setObjectName(QStringLiteral("codeQrSalle"));
  l->addWidget(_code, 0, Qt::AlignHCenter);
  _legende = new QLabel(this);
  _legende->setObjectName(QStringLiteral("legendeQr"));
  _legende->setProperty("role", "discret");
  _legende->setAlignment(Qt::AlignCenter);
  l->addWidget(_legende);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), this, "discret", QStringLiteral("fermer"));
  connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
  boutons->addWidget(fermer);
  clavier::premierFocus(this, fermer);
  if (!tournant()) {
    auto* b =
        bouton::simple(QStringLiteral("📄  PDF / Partager"), this, "primaire", QStringLiteral("pdfPartager"));
    connect(b, &QPushButton::clicked, this, [this, pdf] {
      // The address is read before accept(), which closes the dialog and so leads to its deletion.
      // With an empty callback the button only closes.
      const QString url = _buildUrl();
      accept();
      if (pdf) pdf(url);
    });
    boutons->addWidget(b);
    clavier::premierFocus(this, b);
  }
  l->addLayout(boutons);
  clavier::retour(this);
  if (tournant()) {
    // The dialog owns its timer: it ends with the dialog.
    _tic = new Minuterie(this);
    _tic->setRepetee(true);
    connect(_tic, &Minuterie::ecoulee, this, [this] {
      if (!isVisible()) return;
      // Going from 1 the count wraps straight to 30, so the caption never shows 0.
      if (--_compte <= 0) _compte = 30;
      redessiner();
    });
    _tic->demarrer(horloge::delaiMs(1000));
  }
  // The first draw has to wait until _code and _legende exist, as it fills both.
  redessiner();
  poserVoile(this);
}

DialogueQrSalle::~DialogueQrSalle() {
  if (_tic) _tic->arreter();
}

// The text is stored, not just displayed, so that the next tick does not overwrite it. An empty
// text brings the built-in caption back.
void DialogueQrSalle::setLegende(const QString& texte) {
  _legendePropre = texte;
  redessiner();
}

// The page is inserted as it stands, so it must not carry a query of its own. Page "p", firm "7",
// branch "2", model "C" and 1000 seconds give "p?idm=7&suc=2&m=C&t=1000".
QString DialogueQrSalle::urlPointage(const QString& page, const QString& idm, const QString& suc,
                                     const QString& modele, std::optional<qint64> secondes) {
  QString u = page + QStringLiteral("?idm=") + dialogueQrSalle::composante(idm) + QStringLiteral("&suc=") +
              dialogueQrSalle::composante(suc);
  // The coaches' page takes no model.
  if (!modele.isEmpty()) u += QStringLiteral("&m=") + dialogueQrSalle::composante(modele);
  if (secondes) u += QStringLiteral("&t=") + QString::number(*secondes);
  return u;
}

QString DialogueQrSalle::_buildUrl() const {
  return urlPointage(_page, _idm, _suc, _modele,
                     tournant() ? std::optional<qint64>(horloge::epochMs() / 1000) : std::nullopt);
}

void DialogueQrSalle::redessiner() {
  static_cast<CodeQrSalle*>(_code)->setTexte(_buildUrl());
  _code->setToolTip(_buildUrl());
  if (!_legendePropre.isEmpty()) {
    _legende->setText(_legendePropre);
    return;
  }
  _legende->setText(
      tournant()
          ? QStringLiteral("QR tournant — renouvelé dans ") + QString::number(_compte) +
                QStringLiteral(" s.\nL'abonné scanne avec son smartphone.")
          : QStringLiteral("L'abonné scanne ce QR avec son smartphone\npour enregistrer sa présence."));
}

/*
 * Shows a sheet for buying SMS by mobile payment and follows the payment to its end. payer()
 * checks the fields and hands the request to SuiviPaiementSms, whose signals, connected in
 * suivre(), move the sheet between idle, busy (_occupe) and finished (_termine). Handlers change
 * this state and the status, then call redessiner(), which derives the labels, icons and enabled
 * state from it. Closing, by button, keyboard or destruction, abandons the follow-up first.
 * showSmsPurchaseSheet() opens the sheet and waits until it is closed.
 */
#include "notifications/achat_sms.h"

#include <qcoro/qcorosignal.h>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "auth/suivi_paiement_sms.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "notifications/icones_notifications.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"
#include "ui/voile.h"

// These colours also serve as status kinds: redessiner() compares them to choose a theme role, so
// two equal values would merge two kinds into the one tested first.
const QColor AchatSmsSheet::kBleu(0x1E, 0x63, 0xC8);
const QColor AchatSmsSheet::kBleuGris(0x54, 0x6E, 0x7A);
const QColor AchatSmsSheet::kOrange(0xEF, 0x6C, 0x00);
const QColor AchatSmsSheet::kRouge = theme::kRougeErreur;
const QColor AchatSmsSheet::kVert = theme::kVertSucces;

namespace {
enum class IconeAchatSms { Panier, Dollar, Telephone, Paiement };

// Draws on a 24 by 24 grid scaled to the requested size. The pixmap has twice the pixels and a
// device ratio of 2 to stay sharp on dense screens: a size of 20 gives 40 by 40 pixels and a scale
// of 20/24.
QIcon iconeAchatSms(IconeAchatSms genre, const QColor& couleur, int taille = 20) {
  QPixmap pm(QSize(taille, taille) * 2);
  pm.setDevicePixelRatio(2);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(taille / 24.0, taille / 24.0);
  p.setPen(QPen(couleur, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (genre) {
    case IconeAchatSms::Panier: {
      p.drawPolyline(QList<QPointF>{{2, 3}, {5, 3}, {7.5, 15}, {18.5, 15}, {21, 7}, {6, 7}});
      // The brush is set only now, so the basket stays an outline and the two wheels are filled.
      p.setBrush(couleur);
      p.drawEllipse(QPointF(9, 19.5), 1.5, 1.5);
      p.drawEllipse(QPointF(17, 19.5), 1.5, 1.5);
      break;
    }
    case IconeAchatSms::Dollar: {
      p.drawLine(QPointF(12, 2.5), QPointF(12, 21.5));
      QPainterPath s;
      s.moveTo(17, 6.5);
      s.cubicTo(15, 4.5, 7, 4.2, 7, 8.5);
      s.cubicTo(7, 12.5, 17, 11, 17, 15.5);
      s.cubicTo(17, 20, 9, 19.5, 6.5, 17.5);
      p.drawPath(s);
      break;
    }
    case IconeAchatSms::Telephone: {
      p.drawRoundedRect(QRectF(6.5, 2, 11, 20), 2.2, 2.2);
      p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
      break;
    }
    case IconeAchatSms::Paiement: {
      p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
      p.drawLine(QPointF(2.5, 9.5), QPointF(21.5, 9.5));
      p.drawLine(QPointF(6, 15), QPointF(10, 15));
      break;
    }
  }
  return QIcon(pm);
}

// A labelled field with its icon inside.
QLineEdit* champAchatSms(QWidget* parent, QVBoxLayout* col, QLabel** libelle, const QString& texte,
                         IconeAchatSms icone) {
  auto* l = libelle::simple(texte, parent, "discret");
  auto* champ = new QLineEdit(parent);
  champ->setMinimumHeight(42);
  champ->addAction(iconeAchatSms(icone, theme::texteDiscret()), QLineEdit::LeadingPosition);
  champ->setAccessibleName(texte);
  // Ties the label to its field for keyboard mnemonics and assistive tools.
  l->setBuddy(champ);
  col->addWidget(l);
  col->addWidget(champ);
  // The caller passes null when it has no use for the label later.
  if (libelle) *libelle = l;
  return champ;
}
}  // namespace

// The sheet belongs to the top-level window of `contexte`, not to the widget itself, since
// placer() aligns it with that window. A unit price that is zero or negative becomes 0.05, which
// keeps the division in estimation() defined.
AchatSmsSheet::AchatSmsSheet(QWidget* contexte, std::function<void()> onSuccess, const QString& payerNumber,
                             double amount, double unitPrice, OptionsAchatSms options)
    : QDialog(contexte ? contexte->window() : nullptr),
      _onSuccess(std::move(onSuccess)),
      _prix(unitPrice > 0 ? unitPrice : 0.05),
      _options(std::move(options)),
      _couleur(kBleuGris) {
  setObjectName(QStringLiteral("achatSmsSheet"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  setWindowTitle(QStringLiteral("Acheter des SMS"));

  auto* col = disposition::colonne(this, {20, 14, 20, 20}, 8);

  auto* titre = new QHBoxLayout;
  _panier = new QLabel(this);
  titre->addWidget(_panier);
  auto* texteTitre = libelle::simple(QStringLiteral("Acheter des SMS"), this, "titre");
  titre->addWidget(texteTitre, 1);
  _fermer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer"), this,
                          QStringLiteral("achatSmsFermer"), "icone");
  _fermer->setAccessibleName(QStringLiteral("Fermer"));
  _fermer->setCursor(Qt::PointingHandCursor);
  titre->addWidget(_fermer);
  col->addLayout(titre);
  col->addSpacing(6);

  // The label states the rule that payer() applies: a fixed amount, a minimum, or a free amount.
  // The minimum is ignored when the amount is fixed.
  const QString libelle = !_options.amountEditable ? QStringLiteral("Montant (USD) — fixe")
                          : _options.minAmount > 0
                              ? QStringLiteral("Montant (USD, min ") +
                                    montants::formatFr(_options.minAmount, 0) + QStringLiteral(" $)")
                              : QStringLiteral("Montant (USD)");
  _montant = champAchatSms(this, col, &_libelleMontant, libelle, IconeAchatSms::Dollar);
  _montant->setObjectName(QStringLiteral("achatSmsMontant"));
  // Filters characters only; whether the text is a valid amount is decided in payer(). The two
  // no-break spaces are accepted because they can separate thousands in a formatted or pasted
  // amount.
  _montant->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9 .,\\x{00A0}\\x{202F}]*")), _montant));
  _montant->setText(montants::formatFr(amount));
  _montant->setReadOnly(!_options.amountEditable);

  _estimation = new QLabel(this);
  _estimation->setObjectName(QStringLiteral("achatSmsEstimation"));
  _estimation->setProperty("role", "accent");
  col->addWidget(_estimation);
  col->addSpacing(6);

  _payeur = champAchatSms(this, col, nullptr, QStringLiteral("Numéro Mobile Money (qui paie)"),
                          IconeAchatSms::Telephone);
  _payeur->setObjectName(QStringLiteral("achatSmsPayeur"));
  _payeur->setPlaceholderText(QStringLiteral("Peut être différent de votre numéro"));
  _payeur->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _payeur->setText(payerNumber);
  auto* aide =
      new QLabel(QStringLiteral("Le paiement sera demandé sur ce numéro (peut être un autre)."), this);
  aide->setProperty("role", "petit");
  aide->setWordWrap(true);
  col->addWidget(aide);
  auto* note =
      libelle::simple(QStringLiteral("Paiement par M-Pesa, Orange Money ou Airtel Money."), this, "petit");
  col->addWidget(note);

  _ligneStatus = new QWidget(this);
  auto* ls = disposition::ligne(_ligneStatus, {0, 6, 0, 0}, 8);
  _anneau = new Anneau(16, _ligneStatus);
  _anneau->setEpaisseur(2);
  ls->addWidget(_anneau, 0, Qt::AlignTop);
  _texteStatus = new QLabel(_ligneStatus);
  _texteStatus->setObjectName(QStringLiteral("achatSmsStatus"));
  _texteStatus->setTextFormat(Qt::PlainText);
  _texteStatus->setWordWrap(true);
  ls->addWidget(_texteStatus, 1);
  col->addWidget(_ligneStatus);
  col->addSpacing(8);

  _bouton = bouton::simple(QStringLiteral("Payer"), this, "primaire", QStringLiteral("achatSmsPayer"), 48);
  _bouton->setCursor(Qt::PointingHandCursor);
  col->addWidget(_bouton);

  // Must exist before the redessiner() call that ends the constructor, because that method asks it
  // for the remaining seconds.
  _suivi = new SuiviPaiementSms(this);
  suivre();
  connect(_montant, &QLineEdit::textChanged, this, [this] { redessiner(); });
  // The same button pays and, once the payment has ended, closes the sheet; redessiner() changes
  // its text to match.
  connect(_bouton, &QPushButton::clicked, this, [this] { _termine ? fermer() : payer(); });
  connect(_fermer, &QToolButton::clicked, this, &AchatSmsSheet::fermer);
  // A fixed amount leaves the payer's number as the only field to fill in, so the focus goes
  // there.
  clavier::premierFocus(this, _options.amountEditable ? _montant : _payeur);
  clavier::actionPrincipale(this, _bouton);
  clavier::retour(this, [this] { fermer(); });
  // The sheet is a separate window and does not follow its parent by itself; eventFilter() watches
  // the parent's moves and resizes.
  if (parentWidget()) parentWidget()->installEventFilter(this);
  poserVoile(this);
  redessiner();
}

// _suivi is a child and still alive here, since QObject deletes children after this body.
// Abandoning now ends the follow-up before the sheet's own members are gone.
AchatSmsSheet::~AchatSmsSheet() { _suivi->abandonner(); }

std::optional<double> AchatSmsSheet::montant() const { return lecteurNombre::lire(_montant->text()); }

// Rounds down to whole SMS: 1.03 at 0.05 is 20.6, so 20. An unreadable amount counts as 0, and a
// negative one is raised to 0.
int AchatSmsSheet::estimation() const {
  const double m = montant().value_or(0);
  // A hair of tolerance: 2.5 / 0.05 is 49.999… in binary.
  return qMax(0, int(std::floor(m / _prix + 1e-9)));
}

// Only stores the status; nothing changes on screen until redessiner() runs.
void AchatSmsSheet::setStatus(const QString& texte, const QColor& couleur) {
  _status = texte;
  _couleur = couleur;
}

// Brings the widgets in line with the current state. It changes none of that state, so it can be
// called after each event, in whatever order they come.
void AchatSmsSheet::redessiner() {
  _estimation->setText(QStringLiteral("Vous recevrez ≈ ") + QString::number(estimation()) +
                       QStringLiteral(" SMS (prix unitaire : ") + montants::formatFr(_prix, 3) +
                       QStringLiteral(" $)."));
  // The row stays hidden until a first status exists, which also hides the seconds appended to the
  // empty text.
  _ligneStatus->setVisible(!_status.isEmpty());
  _anneau->setVisible(_occupe);
  _texteStatus->setText(_status + QStringLiteral(" (") + QString::number(_suivi->secondesRestantes()) +
                        QStringLiteral("s)"));
  // The status colour names its kind; the theme draws each kind readably in both modes.
  const QString role = _couleur == kRouge    ? QStringLiteral("erreur")
                       : _couleur == kVert   ? QStringLiteral("succes")
                       : _couleur == kOrange ? QStringLiteral("attention")
                       : _couleur == kBleu   ? QStringLiteral("accent")
                                             : QStringLiteral("discret");
  theme::marquer(_texteStatus, "role", role);
  _anneau->setCouleur(theme::accent());
  _panier->setPixmap(iconeAchatSms(IconeAchatSms::Panier, theme::accent(), 24).pixmap(24, 24));
  // Both fields are locked during a payment, so what is displayed remains what was requested. A
  // fixed amount stays locked afterwards too.
  _payeur->setReadOnly(_occupe);
  _montant->setReadOnly(_occupe || !_options.amountEditable);
  _bouton->setText(_termine  ? QStringLiteral("Fermer")
                   : _occupe ? QStringLiteral("Paiement en cours…")
                             : QStringLiteral("Payer"));
  _bouton->setEnabled(!_occupe);
  _bouton->setIcon(_occupe ? QIcon() : iconeAchatSms(IconeAchatSms::Paiement, Qt::white));
}

void AchatSmsSheet::payer() {
  // The main action can also be triggered from the keyboard, so the state is tested here and not
  // left to the disabled button alone.
  if (_occupe || _termine) return;
  const QString numero = _payeur->text().trimmed();
  lecteurNombre::ReglesMontant paiement;
  // Zero is refused as an amount, in addition to text that cannot be read.
  paiement.nonNul = true;
  const lecteurNombre::MontantSaisi lu =
      lecteurNombre::montant(_montant->text(), QStringLiteral("Montant"), paiement);
  const double m = lu.valeur.value_or(0);
  // Checks run from the missing number to the unreadable amount, then the minimum; the first
  // failure alone is reported, and the sheet stays idle so the user can correct it and press
  // again.
  if (numero.isEmpty()) {
    setStatus(QStringLiteral("Veuillez saisir votre numéro."), kOrange);
  } else if (!lu) {
    setStatus(lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide."), lu.refus), kOrange);
  } else if (_options.amountEditable && _options.minAmount > 0 && m < _options.minAmount) {
    setStatus(QStringLiteral("Montant minimum : ") + montants::formatFr(_options.minAmount, 0) +
                  QStringLiteral(" USD."),
              kOrange);
  } else {
    // Marked busy before the request leaves, so a signal that answers at once finds the state
    // already set and can clear it.
    _occupe = true;
    _termine = false;
    setStatus(QStringLiteral("Envoi de la demande de paiement…"), kBleu);
    // The amount goes as a JSON number, parsed from the field. The product name ends with the
    // current time in milliseconds, so requests made at different moments carry different names.
    _suivi->demander(
        QJsonObject{{QStringLiteral("Amount"), m},
                    {QStringLiteral("Telephone"), numero},
                    {QStringLiteral("PayType"), QStringLiteral("1")},
                    {QStringLiteral("CurrencyCode"), QStringLiteral("USD")},
                    {QStringLiteral("email"), QString()},
                    {QStringLiteral("nom"), QStringLiteral("Achat SMS")},
                    {QStringLiteral("produit"), QStringLiteral("SMS") + QString::number(horloge::epochMs())},
                    {QStringLiteral("idm_sms"), _options.idmSms},
                    {QStringLiteral("tel_parent"), _options.telParent}});
  }
  redessiner();
}

// Connects the follow-up's signals to the sheet. A failed request or a timeout only clears
// _occupe, so the user may try again; a refusal or a success also sets _termine, after which the
// button can only close.
void AchatSmsSheet::suivre() {
  connect(_suivi, &SuiviPaiementSms::echec, this,
          [this](SuiviPaiementSms::Echec genre, const QString& raison) {
            _occupe = false;
            if (genre == SuiviPaiementSms::Echec::Connexion)
              setStatus(QStringLiteral("Connexion impossible. Réessayez."), kRouge);
            else if (genre == SuiviPaiementSms::Echec::SansTransaction)
              setStatus(QStringLiteral("Transaction non initialisée."), kRouge);
            else
              setStatus(raison.isEmpty() ? QStringLiteral("Échec de l'initialisation du paiement.") : raison,
                        kRouge);
            redessiner();
          });
  connect(_suivi, &SuiviPaiementSms::attente, this, [this] {
    setStatus(QStringLiteral("En attente du PIN — validez le paiement sur votre téléphone."), kOrange);
    redessiner();
  });
  // The status does not change here; the redraw refreshes the countdown in parentheses.
  connect(_suivi, &SuiviPaiementSms::seconde, this, [this] { redessiner(); });
  connect(_suivi, &SuiviPaiementSms::delaiDepasse, this, [this] {
    _occupe = false;
    setStatus(QStringLiteral("Délai dépassé. Si vous avez payé, patientez puis réessayez."), kBleuGris);
    redessiner();
  });
  connect(_suivi, &SuiviPaiementSms::enCours, this, [this](const QString& message) {
    setStatus(message.isEmpty() ? QStringLiteral("Validation par le réseau en cours…") : message, kOrange);
    redessiner();
  });
  // A refusal is final for this sheet: a new attempt needs a new one. The network's own message is
  // preferred, with a general text when it is empty.
  connect(_suivi, &SuiviPaiementSms::refuse, this, [this](const QString& message) {
    _termine = true;
    _occupe = false;
    setStatus(message.isEmpty() ? QStringLiteral("Paiement échoué.") : message, kRouge);
    redessiner();
  });
  connect(_suivi, &SuiviPaiementSms::paye, this, [this] {
    _termine = true;
    _occupe = false;
    // The count is computed from the amount field, which was locked during the payment and so
    // still holds the amount sent.
    setStatus(QStringLiteral("Paiement réussi. ") + QString::number(estimation()) +
                  QStringLiteral(" SMS crédités sur votre compte."),
              kVert);
    redessiner();
    // Called last, when the sheet already shows the success, so the callback finds a finished
    // state whatever it does. An empty function is allowed.
    if (_onSuccess) _onSuccess();
  });
}

// Every way of closing offered by the sheet comes here, so that no follow-up outlives it.
void AchatSmsSheet::fermer() {
  _suivi->abandonner();
  // Accepted means the payment reached an end, paid or refused; success itself is reported through
  // _onSuccess.
  done(_termine ? QDialog::Accepted : QDialog::Rejected);
}

void AchatSmsSheet::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // The drawn icons follow a theme switch.
  if (e->type() == QEvent::PaletteChange && _suivi) redessiner();
}

void AchatSmsSheet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  placer();
}

bool AchatSmsSheet::eventFilter(QObject* o, QEvent* e) {
  // Only observes: the event goes on to the window as usual.
  if (o == parentWidget() && (e->type() == QEvent::Resize || e->type() == QEvent::Move)) placer();
  return QDialog::eventFilter(o, e);
}

// A sheet rising from the bottom of the window, at most 92 % of its height.
void AchatSmsSheet::placer() {
  QWidget* fenetre = parentWidget();
  // Without a parent there is no window to align with, so the sheet takes its natural size, at
  // least 480 wide, and its position is left alone.
  if (!fenetre) {
    resize(qMax(sizeHint().width(), 480), sizeHint().height());
    return;
  }
  // Global coordinates are needed because the sheet is a top-level window.
  const QRect zone(fenetre->mapToGlobal(QPoint(0, 0)), fenetre->size());
  const int largeur = qMin(zone.width(), 620);
  // Wrapped labels make the height depend on the width. heightForWidth() gives -1 when the layout
  // has no such dependency, and the size hint then wins. In a window 800 high the limit is 736.
  const int hauteur = qMin(qMax(sizeHint().height(), heightForWidth(largeur)), int(zone.height() * 0.92));
  // Centred, with its lower edge on the window's: a window 1000 wide leaves 190 on each side of a
  // 620 sheet. QRect::bottom() is top + height - 1, hence the + 1: for a window at y = 100, 800
  // high, a sheet of 400 starts at 899 - 400 + 1 = 500 and ends with it.
  setGeometry(zone.x() + (zone.width() - largeur) / 2, zone.bottom() - hauteur + 1, largeur, hauteur);
}

// Ends when the sheet closes, whatever the outcome; the caller learns of a successful payment
// through `onSuccess` only.
QCoro::Task<> showSmsPurchaseSheet(QWidget* context, std::function<void()> onSuccess, QString payerNumber,
                                   double amount, double unitPrice, OptionsAchatSms options) {
  // Held weakly because the parent window owns the sheet and may delete it during the wait.
  QPointer<AchatSmsSheet> feuille(
      new AchatSmsSheet(context, std::move(onSuccess), payerNumber, amount, unitPrice, std::move(options)));
  feuille->open();
  // Deleted only once the wait has seen it close: a queued resumption dies with its sender.
  co_await qCoro(feuille.data(), &QDialog::finished);
  if (feuille) feuille->deleteLater();
}

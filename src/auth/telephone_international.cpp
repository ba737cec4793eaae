/*
 * Turns typed telephone numbers into digit strings that begin with a dialling code, and wraps this
 * in an input field with a country picker. The free functions keep no state beyond the constant
 * country list. The widget stores no number of its own: numero() is worked out from the two inputs
 * each time it is asked for. Typing or picking a country runs miseAJour(), which refreshes the
 * labels and the error line and then emits change.
 */
#include "auth/telephone_international.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/theme.h"

namespace telephone {

const QList<PaysTelephone>& pays() {
  // Built at the first call and kept until the program ends, which is why paysDeCode() may hand
  // out pointers into it. The picker lists the countries in this order.
  static const QList<PaysTelephone> liste = {
      {QStringLiteral("CD"), QStringLiteral("RD Congo"), QStringLiteral("243")},
      {QStringLiteral("CG"), QStringLiteral("Congo-Brazzaville"), QStringLiteral("242")},
      {QStringLiteral("AO"), QStringLiteral("Angola"), QStringLiteral("244")},
      {QStringLiteral("ZM"), QStringLiteral("Zambie"), QStringLiteral("260")},
      {QStringLiteral("TZ"), QStringLiteral("Tanzanie"), QStringLiteral("255")},
      {QStringLiteral("UG"), QStringLiteral("Ouganda"), QStringLiteral("256")},
      {QStringLiteral("RW"), QStringLiteral("Rwanda"), QStringLiteral("250")},
      {QStringLiteral("BI"), QStringLiteral("Burundi"), QStringLiteral("257")},
      {QStringLiteral("CF"), QStringLiteral("Centrafrique"), QStringLiteral("236")},
      {QStringLiteral("SS"), QStringLiteral("Soudan du Sud"), QStringLiteral("211")},
      {QStringLiteral("CM"), QStringLiteral("Cameroun"), QStringLiteral("237")},
      {QStringLiteral("GA"), QStringLiteral("Gabon"), QStringLiteral("241")},
      {QStringLiteral("KE"), QStringLiteral("Kenya"), QStringLiteral("254")},
      {QStringLiteral("ZA"), QStringLiteral("Afrique du Sud"), QStringLiteral("27")},
      {QStringLiteral("NG"), QStringLiteral("Nigeria"), QStringLiteral("234")},
      {QStringLiteral("CI"), QStringLiteral("Côte d'Ivoire"), QStringLiteral("225")},
      {QStringLiteral("SN"), QStringLiteral("Sénégal"), QStringLiteral("221")},
      {QStringLiteral("BE"), QStringLiteral("Belgique"), QStringLiteral("32")},
      {QStringLiteral("FR"), QStringLiteral("France"), QStringLiteral("33")},
      {QStringLiteral("CH"), QStringLiteral("Suisse"), QStringLiteral("41")},
      {QStringLiteral("GB"), QStringLiteral("Royaume-Uni"), QStringLiteral("44")},
      {QStringLiteral("AE"), QStringLiteral("Émirats arabes unis"), QStringLiteral("971")},
      {QStringLiteral("CN"), QStringLiteral("Chine"), QStringLiteral("86")},
      {QStringLiteral("IN"), QStringLiteral("Inde"), QStringLiteral("91")},
      {QStringLiteral("US"), QStringLiteral("États-Unis"), QStringLiteral("1")},
  };
  return liste;
}

const PaysTelephone* paysDeCode(const QString& code) {
  for (const auto& p : pays())
    if (p.code == code) return &p;
  return nullptr;
}

namespace {
QString chiffresSansDoubleZero(const QString& saisie) {
  QString chiffres;
  // Keeps ASCII digits alone, so spaces, plus signs, brackets and the digits of other scripts drop
  // out. "00243 812 345 678" becomes "00243812345678", then loses its "00" and gives
  // "243812345678".
  for (QChar c : saisie)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) chiffres.append(c);
  if (chiffres.startsWith(QLatin1String("00"))) chiffres.remove(0, 2);
  return chiffres;
}

QString sansZerosDeTete(QString chiffres) {
  int i = 0;
  while (i < chiffres.size() && chiffres.at(i) == QLatin1Char('0')) ++i;
  return chiffres.mid(i);
}
}  // namespace

QString normaliser(const QString& saisie, const QString& indicatif) {
  const QString chiffres = chiffresSansDoubleZero(saisie);
  if (chiffres.isEmpty()) return {};
  if (chiffres.startsWith(indicatif)) return chiffres;
  // With "243", the input "0812 345 678" loses its zero and gives "243812345678"; "+243 812 345
  // 678" returns the same text from the line above. A lone "0" gives just "243", which estValide()
  // refuses.
  return indicatif + sansZerosDeTete(chiffres);
}

bool estValide(const QString& normalise, const QString& indicatif) {
  // For "243" this accepts 9 to 15 digits, for "1" 7 to 15. Just the length is tested, so the text
  // must come from normaliser().
  return normalise.size() >= indicatif.size() + 6 && normalise.size() <= 15;
}

NumeroInitial lireNumeroInitial(const QString& numero, const QString& codePaysParDefaut) {
  const QString chiffres = chiffresSansDoubleZero(numero);
  // A leading zero marks a national number, so no country is searched: "0812345678" gives "CD" and
  // "812345678" with the default country.
  if (chiffres.startsWith(QLatin1Char('0'))) return {codePaysParDefaut, sansZerosDeTete(chiffres)};
  for (int longueur : {4, 3, 2}) {
    // Six digits must remain after the code, the same minimum as in estValide(). "243812345678"
    // splits into "CD" and "812345678", but "243812" stays whole under the default country.
    if (chiffres.size() - longueur < 6) continue;
    const QString debut = chiffres.left(longueur);
    for (const auto& p : pays())
      if (p.indicatif == debut) return {p.code, chiffres.mid(longueur)};
  }
  // Empty input also ends here and gives the default country with empty text.
  return {codePaysParDefaut, chiffres};
}

}  // namespace telephone

namespace {
// Shows "CD +243" closed, the country's full name in the list.
class ChoixPaysTelephone : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // initStyleOption() has filled in the long country name; the short text stored with the item
    // replaces it before the label is drawn.
    opt.currentText = currentData(Qt::UserRole + 1).toString();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    // The style sheet hides the style's arrow: draw a chevron.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::texteDiscret(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Centre of the chevron: in a picker 120 wide and 40 high it is (107, 20), and the line runs
    // from x 102.5 to 111.5.
    const QPointF c(width() - 13, height() / 2.0);
    p.drawPolyline(QList<QPointF>{c + QPointF(-4.5, -2.2), c + QPointF(0, 2.2), c + QPointF(4.5, -2.2)});
  }
  // The width comes from a sample text one digit longer than "CD +243", not from the items, whose
  // country names would make the closed picker much wider.
  QSize sizeHint() const override {
    const QSize base = QComboBox::sizeHint();
    // Room for the theme's padding and drop-down arrow around the code.
    return {fontMetrics().horizontalAdvance(QStringLiteral("CD +2430")) + 64, base.height()};
  }
  // The layout then treats this width as the minimum and does not squeeze the code.
  QSize minimumSizeHint() const override { return sizeHint(); }
};
}  // namespace

WhatsappPhoneField::WhatsappPhoneField(const QString& libelle, QWidget* parent, bool enabled,
                                       const QString& initialNumber)
    : QWidget(parent) {
  setObjectName(QStringLiteral("whatsappPhoneField"));
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(4);

  _libelle = new QLabel(libelle, this);
  _libelle->setTextFormat(Qt::PlainText);
  colonne->addWidget(_libelle);

  auto* ligne = new QHBoxLayout;
  ligne->setSpacing(6);
  _pays = new ChoixPaysTelephone(this);
  _pays->setObjectName(QStringLiteral("paysTelephone"));
  _pays->setProperty("fleche", "propre");
  for (const auto& p : telephone::pays()) {
    _pays->addItem(p.nom + QStringLiteral("  (+") + p.indicatif + QLatin1Char(')'), p.code);
    // Each item carries two values: the two-letter code in the default user role, which setPays()
    // searches and codePays() reads, and the short closed text one role further, which
    // paintEvent() draws.
    _pays->setItemData(_pays->count() - 1, p.code + QStringLiteral(" +") + p.indicatif, Qt::UserRole + 1);
  }
  _pays->setMinimumHeight(40);
  ligne->addWidget(_pays);

  _saisie = new QLineEdit(this);
  _saisie->setObjectName(QStringLiteral("numeroTelephone"));
  // Lets the usual separators be typed, since normaliser() drops them later. It filters what the
  // user enters, not what setText() puts in.
  _saisie->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 +\\-().]*")), _saisie));
  _saisie->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _saisie->setMinimumHeight(40);
  _saisie->setAccessibleName(libelle);
  ligne->addWidget(_saisie, 1);

  _etat = new QLabel(this);
  _etat->setObjectName(QStringLiteral("etatTelephone"));
  _etat->setFixedWidth(22);
  _etat->setAlignment(Qt::AlignCenter);
  ligne->addWidget(_etat);
  colonne->addLayout(ligne);

  _enregistre = new QLabel(this);
  _enregistre->setObjectName(QStringLiteral("telephoneEnregistre"));
  _enregistre->setTextFormat(Qt::PlainText);
  colonne->addWidget(_enregistre);

  _erreur = new QLabel(this);
  _erreur->setObjectName(QStringLiteral("erreurTelephone"));
  _erreur->setTextFormat(Qt::PlainText);
  colonne->addWidget(_erreur);

  const auto initial = telephone::lireNumeroInitial(initialNumber);
  setPays(initial.codePays);
  _saisie->setText(initial.saisie);
  setEnabled(enabled);
  appliquerCouleurs();
  miseAJour(false);

  // Connected after the initial fill because currentIndexChanged also fires when code changes the
  // country; connected earlier, setPays() could count as an interaction and show an error at once.
  // A later setPays() that changes the country does count.
  connect(_saisie, &QLineEdit::textEdited, this, [this] { miseAJour(true); });
  connect(_pays, &QComboBox::currentIndexChanged, this, [this] { miseAJour(true); });
}

QString WhatsappPhoneField::saisie() const { return _saisie->text(); }
QString WhatsappPhoneField::codePays() const { return _pays->currentData().toString(); }

QString WhatsappPhoneField::indicatif() const {
  const auto* p = telephone::paysDeCode(codePays());
  // The fallback serves an empty or unknown country code, so numero() still has a prefix to work
  // with.
  return p ? p->indicatif : QStringLiteral("243");
}

QString WhatsappPhoneField::numero() const { return telephone::normaliser(_saisie->text(), indicatif()); }
bool WhatsappPhoneField::estValide() const { return telephone::estValide(numero(), indicatif()); }

void WhatsappPhoneField::setPays(const QString& code) {
  const int i = _pays->findData(code);
  // An unknown code gives -1 and leaves the present choice; passing -1 on would clear the picker.
  if (i >= 0) _pays->setCurrentIndex(i);
}

QString WhatsappPhoneField::messageErreur() const {
  // A disabled field passes whatever it holds. isEnabled() is also false while a parent widget is
  // disabled.
  if (!isEnabled()) return {};
  // Spaces alone count as empty, while "+" alone goes on to the next test and is reported as
  // invalid, since it holds no digit.
  if (_saisie->text().trimmed().isEmpty()) return QStringLiteral("Champ obligatoire");
  if (!estValide()) return QStringLiteral("Numéro invalide");
  return {};
}

QString WhatsappPhoneField::valider() {
  // From now on miseAJour() repeats this check at each change, so the error goes away once the
  // number is corrected.
  _interagi = true;
  const QString e = messageErreur();
  _erreur->setText(e);
  _erreur->setVisible(!e.isEmpty());
  theme::marquer(_saisie, "erreur", !e.isEmpty());
  return e;
}

// isVisible() is also false while a parent is hidden, so this gives "" then; the result of
// valider() does not depend on what is on screen.
QString WhatsappPhoneField::erreur() const { return _erreur->isVisible() ? _erreur->text() : QString(); }

void WhatsappPhoneField::miseAJour(bool interaction) {
  const bool vide = _saisie->text().isEmpty();
  const bool valide = estValide();
  _etat->setText(vide ? QString() : (valide ? QStringLiteral("✔") : QStringLiteral("⚠")));
  _etat->setToolTip(vide ? QString()
                         : (valide ? QStringLiteral("Numéro valide") : QStringLiteral("Numéro invalide")));
  theme::marquer(_etat, "role", valide ? QStringLiteral("succes") : QStringLiteral("attention"));
  _enregistre->setText(valide ? QStringLiteral("Sera enregistré : ") + numero() : QString());
  _enregistre->setVisible(valide);
  if (interaction) _interagi = true;
  if (_interagi) {
    valider();
  } else {
    _erreur->setVisible(false);
  }
  // The constructor passes false, as nobody can be connected yet; showEvent() makes the first
  // report instead.
  if (interaction) Q_EMIT change(numero(), indicatif(), codePays(), valide);
}

void WhatsappPhoneField::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (_premierRapport) return;
  // A widget gets a show event each time it is shown again, and the flag limits this report to the
  // first. It is set before the signal, so a slot that causes another show event does not trigger
  // a second report.
  _premierRapport = true;
  Q_EMIT change(numero(), indicatif(), codePays(), estValide());
}

void WhatsappPhoneField::appliquerCouleurs() {
  _libelle->setProperty("role", "discret");
  _enregistre->setProperty("role", "succes");
  _erreur->setProperty("role", "erreur-champ");
}

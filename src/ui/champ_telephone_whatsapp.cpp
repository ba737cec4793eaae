/*
 * Provides a phone number field with a country chooser in its left edge, and the number rules
 * behind it. Typing or choosing a country goes through miseAJour, which refreshes the sign, the
 * note and the error, then emits change. The full number is not stored: normalizeWhatsappNumber
 * joins the code of _country and the text of _saisie on each call. ouvrirChoixPays opens
 * FeuillePays, a searchable list of countries(), whose accepted signal leads back to choisirPays.
 * Errors stay hidden until an edit, a country change or a call to valider().
 */
#include "ui/champ_telephone_whatsapp.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/saisie.h"
#include "ui/theme.h"
#include "ui/voile.h"

// Built once, on the first call, and kept until the program ends, so pointers and references to
// its rows stay usable. A row gives the French name, the two-letter ISO code in capitals and the
// dialling code as bare digits without +, which paysDeCode and normalizeWhatsappNumber rely on.
// Dialling codes are not unique: Canada and États-Unis share 1, Kazakhstan and Russie share 7, so
// the ISO code is what identifies a row.
const QList<PaysTelephone>& countries() {
  static const QList<PaysTelephone> table = {
      {QStringLiteral("Afghanistan"), QStringLiteral("AF"), QStringLiteral("93")},
      {QStringLiteral("Afrique du Sud"), QStringLiteral("ZA"), QStringLiteral("27")},
      {QStringLiteral("Albanie"), QStringLiteral("AL"), QStringLiteral("355")},
      {QStringLiteral("Algérie"), QStringLiteral("DZ"), QStringLiteral("213")},
      {QStringLiteral("Allemagne"), QStringLiteral("DE"), QStringLiteral("49")},
      {QStringLiteral("Andorre"), QStringLiteral("AD"), QStringLiteral("376")},
      {QStringLiteral("Angola"), QStringLiteral("AO"), QStringLiteral("244")},
      {QStringLiteral("Antigua-et-Barbuda"), QStringLiteral("AG"), QStringLiteral("1268")},
      {QStringLiteral("Arabie saoudite"), QStringLiteral("SA"), QStringLiteral("966")},
      {QStringLiteral("Argentine"), QStringLiteral("AR"), QStringLiteral("54")},
      {QStringLiteral("Arménie"), QStringLiteral("AM"), QStringLiteral("374")},
      {QStringLiteral("Australie"), QStringLiteral("AU"), QStringLiteral("61")},
      {QStringLiteral("Autriche"), QStringLiteral("AT"), QStringLiteral("43")},
      {QStringLiteral("Azerbaïdjan"), QStringLiteral("AZ"), QStringLiteral("994")},
      {QStringLiteral("Bahamas"), QStringLiteral("BS"), QStringLiteral("1242")},
      {QStringLiteral("Bahreïn"), QStringLiteral("BH"), QStringLiteral("973")},
      {QStringLiteral("Bangladesh"), QStringLiteral("BD"), QStringLiteral("880")},
      {QStringLiteral("Barbade"), QStringLiteral("BB"), QStringLiteral("1246")},
      {QStringLiteral("Belgique"), QStringLiteral("BE"), QStringLiteral("32")},
      {QStringLiteral("Belize"), QStringLiteral("BZ"), QStringLiteral("501")},
      {QStringLiteral("Bénin"), QStringLiteral("BJ"), QStringLiteral("229")},
      {QStringLiteral("Bhoutan"), QStringLiteral("BT"), QStringLiteral("975")},
      {QStringLiteral("Biélorussie"), QStringLiteral("BY"), QStringLiteral("375")},
      {QStringLiteral("Birmanie (Myanmar)"), QStringLiteral("MM"), QStringLiteral("95")},
      {QStringLiteral("Bolivie"), QStringLiteral("BO"), QStringLiteral("591")},
      {QStringLiteral("Bosnie-Herzégovine"), QStringLiteral("BA"), QStringLiteral("387")},
      {QStringLiteral("Botswana"), QStringLiteral("BW"), QStringLiteral("267")},
      {QStringLiteral("Brésil"), QStringLiteral("BR"), QStringLiteral("55")},
      {QStringLiteral("Brunei"), QStringLiteral("BN"), QStringLiteral("673")},
      {QStringLiteral("Bulgarie"), QStringLiteral("BG"), QStringLiteral("359")},
      {QStringLiteral("Burkina Faso"), QStringLiteral("BF"), QStringLiteral("226")},
      {QStringLiteral("Burundi"), QStringLiteral("BI"), QStringLiteral("257")},
      {QStringLiteral("Cambodge"), QStringLiteral("KH"), QStringLiteral("855")},
      {QStringLiteral("Cameroun"), QStringLiteral("CM"), QStringLiteral("237")},
      {QStringLiteral("Canada"), QStringLiteral("CA"), QStringLiteral("1")},
      {QStringLiteral("Cap-Vert"), QStringLiteral("CV"), QStringLiteral("238")},
      {QStringLiteral("Chili"), QStringLiteral("CL"), QStringLiteral("56")},
      {QStringLiteral("Chine"), QStringLiteral("CN"), QStringLiteral("86")},
      {QStringLiteral("Chypre"), QStringLiteral("CY"), QStringLiteral("357")},
      {QStringLiteral("Colombie"), QStringLiteral("CO"), QStringLiteral("57")},
      {QStringLiteral("Comores"), QStringLiteral("KM"), QStringLiteral("269")},
      {QStringLiteral("Congo-Brazzaville"), QStringLiteral("CG"), QStringLiteral("242")},
      {QStringLiteral("Congo-Kinshasa (RDC)"), QStringLiteral("CD"), QStringLiteral("243")},
      {QStringLiteral("Corée du Nord"), QStringLiteral("KP"), QStringLiteral("850")},
      {QStringLiteral("Corée du Sud"), QStringLiteral("KR"), QStringLiteral("82")},
      {QStringLiteral("Costa Rica"), QStringLiteral("CR"), QStringLiteral("506")},
      {QStringLiteral("Côte d'Ivoire"), QStringLiteral("CI"), QStringLiteral("225")},
      {QStringLiteral("Croatie"), QStringLiteral("HR"), QStringLiteral("385")},
      {QStringLiteral("Cuba"), QStringLiteral("CU"), QStringLiteral("53")},
      {QStringLiteral("Danemark"), QStringLiteral("DK"), QStringLiteral("45")},
      {QStringLiteral("Djibouti"), QStringLiteral("DJ"), QStringLiteral("253")},
      {QStringLiteral("Dominique"), QStringLiteral("DM"), QStringLiteral("1767")},
      {QStringLiteral("Égypte"), QStringLiteral("EG"), QStringLiteral("20")},
      {QStringLiteral("Émirats arabes unis"), QStringLiteral("AE"), QStringLiteral("971")},
      {QStringLiteral("Équateur"), QStringLiteral("EC"), QStringLiteral("593")},
      {QStringLiteral("Érythrée"), QStringLiteral("ER"), QStringLiteral("291")},
      {QStringLiteral("Espagne"), QStringLiteral("ES"), QStringLiteral("34")},
      {QStringLiteral("Estonie"), QStringLiteral("EE"), QStringLiteral("372")},
      {QStringLiteral("Eswatini"), QStringLiteral("SZ"), QStringLiteral("268")},
      {QStringLiteral("États-Unis"), QStringLiteral("US"), QStringLiteral("1")},
      {QStringLiteral("Éthiopie"), QStringLiteral("ET"), QStringLiteral("251")},
      {QStringLiteral("Fidji"), QStringLiteral("FJ"), QStringLiteral("679")},
      {QStringLiteral("Finlande"), QStringLiteral("FI"), QStringLiteral("358")},
      {QStringLiteral("France"), QStringLiteral("FR"), QStringLiteral("33")},
      {QStringLiteral("Gabon"), QStringLiteral("GA"), QStringLiteral("241")},
      {QStringLiteral("Gambie"), QStringLiteral("GM"), QStringLiteral("220")},
      {QStringLiteral("Géorgie"), QStringLiteral("GE"), QStringLiteral("995")},
      {QStringLiteral("Ghana"), QStringLiteral("GH"), QStringLiteral("233")},
      {QStringLiteral("Grèce"), QStringLiteral("GR"), QStringLiteral("30")},
      {QStringLiteral("Grenade"), QStringLiteral("GD"), QStringLiteral("1473")},
      {QStringLiteral("Guatemala"), QStringLiteral("GT"), QStringLiteral("502")},
      {QStringLiteral("Guinée"), QStringLiteral("GN"), QStringLiteral("224")},
      {QStringLiteral("Guinée équatoriale"), QStringLiteral("GQ"), QStringLiteral("240")},
      {QStringLiteral("Guinée-Bissau"), QStringLiteral("GW"), QStringLiteral("245")},
      {QStringLiteral("Guyana"), QStringLiteral("GY"), QStringLiteral("592")},
      {QStringLiteral("Haïti"), QStringLiteral("HT"), QStringLiteral("509")},
      {QStringLiteral("Honduras"), QStringLiteral("HN"), QStringLiteral("504")},
      {QStringLiteral("Hongrie"), QStringLiteral("HU"), QStringLiteral("36")},
      {QStringLiteral("Îles Marshall"), QStringLiteral("MH"), QStringLiteral("692")},
      {QStringLiteral("Îles Salomon"), QStringLiteral("SB"), QStringLiteral("677")},
      {QStringLiteral("Inde"), QStringLiteral("IN"), QStringLiteral("91")},
      {QStringLiteral("Indonésie"), QStringLiteral("ID"), QStringLiteral("62")},
      {QStringLiteral("Irak"), QStringLiteral("IQ"), QStringLiteral("964")},
      {QStringLiteral("Iran"), QStringLiteral("IR"), QStringLiteral("98")},
      {QStringLiteral("Irlande"), QStringLiteral("IE"), QStringLiteral("353")},
      {QStringLiteral("Islande"), QStringLiteral("IS"), QStringLiteral("354")},
      {QStringLiteral("Israël"), QStringLiteral("IL"), QStringLiteral("972")},
      {QStringLiteral("Italie"), QStringLiteral("IT"), QStringLiteral("39")},
      {QStringLiteral("Jamaïque"), QStringLiteral("JM"), QStringLiteral("1876")},
      {QStringLiteral("Japon"), QStringLiteral("JP"), QStringLiteral("81")},
      {QStringLiteral("Jordanie"), QStringLiteral("JO"), QStringLiteral("962")},
      {QStringLiteral("Kazakhstan"), QStringLiteral("KZ"), QStringLiteral("7")},
      {QStringLiteral("Kenya"), QStringLiteral("KE"), QStringLiteral("254")},
      {QStringLiteral("Kirghizistan"), QStringLiteral("KG"), QStringLiteral("996")},
      {QStringLiteral("Kiribati"), QStringLiteral("KI"), QStringLiteral("686")},
      {QStringLiteral("Koweït"), QStringLiteral("KW"), QStringLiteral("965")},
      {QStringLiteral("Laos"), QStringLiteral("LA"), QStringLiteral("856")},
      {QStringLiteral("Lesotho"), QStringLiteral("LS"), QStringLiteral("266")},
      {QStringLiteral("Lettonie"), QStringLiteral("LV"), QStringLiteral("371")},
      {QStringLiteral("Liban"), QStringLiteral("LB"), QStringLiteral("961")},
      {QStringLiteral("Liberia"), QStringLiteral("LR"), QStringLiteral("231")},
      {QStringLiteral("Libye"), QStringLiteral("LY"), QStringLiteral("218")},
      {QStringLiteral("Liechtenstein"), QStringLiteral("LI"), QStringLiteral("423")},
      {QStringLiteral("Lituanie"), QStringLiteral("LT"), QStringLiteral("370")},
      {QStringLiteral("Luxembourg"), QStringLiteral("LU"), QStringLiteral("352")},
      {QStringLiteral("Macédoine du Nord"), QStringLiteral("MK"), QStringLiteral("389")},
      {QStringLiteral("Madagascar"), QStringLiteral("MG"), QStringLiteral("261")},
      {QStringLiteral("Malaisie"), QStringLiteral("MY"), QStringLiteral("60")},
      {QStringLiteral("Malawi"), QStringLiteral("MW"), QStringLiteral("265")},
      {QStringLiteral("Maldives"), QStringLiteral("MV"), QStringLiteral("960")},
      {QStringLiteral("Mali"), QStringLiteral("ML"), QStringLiteral("223")},
      {QStringLiteral("Malte"), QStringLiteral("MT"), QStringLiteral("356")},
      {QStringLiteral("Maroc"), QStringLiteral("MA"), QStringLiteral("212")},
      {QStringLiteral("Maurice"), QStringLiteral("MU"), QStringLiteral("230")},
      {QStringLiteral("Mauritanie"), QStringLiteral("MR"), QStringLiteral("222")},
      {QStringLiteral("Mexique"), QStringLiteral("MX"), QStringLiteral("52")},
      {QStringLiteral("Micronésie"), QStringLiteral("FM"), QStringLiteral("691")},
      {QStringLiteral("Moldavie"), QStringLiteral("MD"), QStringLiteral("373")},
      {QStringLiteral("Monaco"), QStringLiteral("MC"), QStringLiteral("377")},
      {QStringLiteral("Mongolie"), QStringLiteral("MN"), QStringLiteral("976")},
      {QStringLiteral("Monténégro"), QStringLiteral("ME"), QStringLiteral("382")},
      {QStringLiteral("Mozambique"), QStringLiteral("MZ"), QStringLiteral("258")},
      {QStringLiteral("Namibie"), QStringLiteral("NA"), QStringLiteral("264")},
      {QStringLiteral("Nauru"), QStringLiteral("NR"), QStringLiteral("674")},
      {QStringLiteral("Népal"), QStringLiteral("NP"), QStringLiteral("977")},
      {QStringLiteral("Nicaragua"), QStringLiteral("NI"), QStringLiteral("505")},
      {QStringLiteral("Niger"), QStringLiteral("NE"), QStringLiteral("227")},
      {QStringLiteral("Nigeria"), QStringLiteral("NG"), QStringLiteral("234")},
      {QStringLiteral("Norvège"), QStringLiteral("NO"), QStringLiteral("47")},
      {QStringLiteral("Nouvelle-Zélande"), QStringLiteral("NZ"), QStringLiteral("64")},
      {QStringLiteral("Oman"), QStringLiteral("OM"), QStringLiteral("968")},
      {QStringLiteral("Ouganda"), QStringLiteral("UG"), QStringLiteral("256")},
      {QStringLiteral("Ouzbékistan"), QStringLiteral("UZ"), QStringLiteral("998")},
      {QStringLiteral("Pakistan"), QStringLiteral("PK"), QStringLiteral("92")},
      {QStringLiteral("Palaos"), QStringLiteral("PW"), QStringLiteral("680")},
      {QStringLiteral("Palestine"), QStringLiteral("PS"), QStringLiteral("970")},
      {QStringLiteral("Panama"), QStringLiteral("PA"), QStringLiteral("507")},
      {QStringLiteral("Papouasie-Nouvelle-Guinée"), QStringLiteral("PG"), QStringLiteral("675")},
      {QStringLiteral("Paraguay"), QStringLiteral("PY"), QStringLiteral("595")},
      {QStringLiteral("Pays-Bas"), QStringLiteral("NL"), QStringLiteral("31")},
      {QStringLiteral("Pérou"), QStringLiteral("PE"), QStringLiteral("51")},
      {QStringLiteral("Philippines"), QStringLiteral("PH"), QStringLiteral("63")},
      {QStringLiteral("Pologne"), QStringLiteral("PL"), QStringLiteral("48")},
      {QStringLiteral("Portugal"), QStringLiteral("PT"), QStringLiteral("351")},
      {QStringLiteral("Qatar"), QStringLiteral("QA"), QStringLiteral("974")},
      {QStringLiteral("République centrafricaine"), QStringLiteral("CF"), QStringLiteral("236")},
      {QStringLiteral("République dominicaine"), QStringLiteral("DO"), QStringLiteral("1809")},
      {QStringLiteral("République tchèque"), QStringLiteral("CZ"), QStringLiteral("420")},
      {QStringLiteral("Roumanie"), QStringLiteral("RO"), QStringLiteral("40")},
      {QStringLiteral("Royaume-Uni"), QStringLiteral("GB"), QStringLiteral("44")},
      {QStringLiteral("Russie"), QStringLiteral("RU"), QStringLiteral("7")},
      {QStringLiteral("Rwanda"), QStringLiteral("RW"), QStringLiteral("250")},
      {QStringLiteral("Saint-Christophe-et-Niévès"), QStringLiteral("KN"), QStringLiteral("1869")},
      {QStringLiteral("Saint-Marin"), QStringLiteral("SM"), QStringLiteral("378")},
      {QStringLiteral("Saint-Vincent-et-les-Grenadines"), QStringLiteral("VC"), QStringLiteral("1784")},
      {QStringLiteral("Sainte-Lucie"), QStringLiteral("LC"), QStringLiteral("1758")},
      {QStringLiteral("Salvador"), QStringLiteral("SV"), QStringLiteral("503")},
      {QStringLiteral("Samoa"), QStringLiteral("WS"), QStringLiteral("685")},
      {QStringLiteral("Sao Tomé-et-Principe"), QStringLiteral("ST"), QStringLiteral("239")},
      {QStringLiteral("Sénégal"), QStringLiteral("SN"), QStringLiteral("221")},
      {QStringLiteral("Serbie"), QStringLiteral("RS"), QStringLiteral("381")},
      {QStringLiteral("Seychelles"), QStringLiteral("SC"), QStringLiteral("248")},
      {QStringLiteral("Sierra Leone"), QStringLiteral("SL"), QStringLiteral("232")},
      {QStringLiteral("Singapour"), QStringLiteral("SG"), QStringLiteral("65")},
      {QStringLiteral("Slovaquie"), QStringLiteral("SK"), QStringLiteral("421")},
      {QStringLiteral("Slovénie"), QStringLiteral("SI"), QStringLiteral("386")},
      {QStringLiteral("Somalie"), QStringLiteral("SO"), QStringLiteral("252")},
      {QStringLiteral("Soudan"), QStringLiteral("SD"), QStringLiteral("249")},
      {QStringLiteral("Soudan du Sud"), QStringLiteral("SS"), QStringLiteral("211")},
      {QStringLiteral("Sri Lanka"), QStringLiteral("LK"), QStringLiteral("94")},
      {QStringLiteral("Suède"), QStringLiteral("SE"), QStringLiteral("46")},
      {QStringLiteral("Suisse"), QStringLiteral("CH"), QStringLiteral("41")},
      {QStringLiteral("Suriname"), QStringLiteral("SR"), QStringLiteral("597")},
      {QStringLiteral("Syrie"), QStringLiteral("SY"), QStringLiteral("963")},
      {QStringLiteral("Tadjikistan"), QStringLiteral("TJ"), QStringLiteral("992")},
      {QStringLiteral("Tanzanie"), QStringLiteral("TZ"), QStringLiteral("255")},
      {QStringLiteral("Tchad"), QStringLiteral("TD"), QStringLiteral("235")},
      {QStringLiteral("Thaïlande"), QStringLiteral("TH"), QStringLiteral("66")},
      {QStringLiteral("Timor oriental"), QStringLiteral("TL"), QStringLiteral("670")},
      {QStringLiteral("Togo"), QStringLiteral("TG"), QStringLiteral("228")},
      {QStringLiteral("Tonga"), QStringLiteral("TO"), QStringLiteral("676")},
      {QStringLiteral("Trinité-et-Tobago"), QStringLiteral("TT"), QStringLiteral("1868")},
      {QStringLiteral("Tunisie"), QStringLiteral("TN"), QStringLiteral("216")},
      {QStringLiteral("Turkménistan"), QStringLiteral("TM"), QStringLiteral("993")},
      {QStringLiteral("Turquie"), QStringLiteral("TR"), QStringLiteral("90")},
      {QStringLiteral("Tuvalu"), QStringLiteral("TV"), QStringLiteral("688")},
      {QStringLiteral("Ukraine"), QStringLiteral("UA"), QStringLiteral("380")},
      {QStringLiteral("Uruguay"), QStringLiteral("UY"), QStringLiteral("598")},
      {QStringLiteral("Vanuatu"), QStringLiteral("VU"), QStringLiteral("678")},
      {QStringLiteral("Vatican"), QStringLiteral("VA"), QStringLiteral("379")},
      {QStringLiteral("Venezuela"), QStringLiteral("VE"), QStringLiteral("58")},
      {QStringLiteral("Viêt Nam"), QStringLiteral("VN"), QStringLiteral("84")},
      {QStringLiteral("Yémen"), QStringLiteral("YE"), QStringLiteral("967")},
      {QStringLiteral("Zambie"), QStringLiteral("ZM"), QStringLiteral("260")},
      {QStringLiteral("Zimbabwe"), QStringLiteral("ZW"), QStringLiteral("263")},
  };
  return table;
}

namespace {
// Keeps the ASCII digits and drops the rest: "+33 6 12-34" gives "3361234". The test is by range
// because QChar::isDigit would also let digits of other scripts through, and those would match no
// dialling code.
QString chiffresTelephone(const QString& texte) {
  QString chiffres;
  for (QChar c : texte)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) chiffres.append(c);
  return chiffres;
}

// Removes the zeros at the start, such as the trunk 0 of a national number: "0612" gives "612". A
// text made of zeros gives an empty string, since i then reaches the end.
QString sansZerosDeTete(const QString& chiffres) {
  qsizetype i = 0;
  while (i < chiffres.size() && chiffres.at(i) == QLatin1Char('0')) ++i;
  return chiffres.mid(i);
}

QColor couleurIndicatif() { return theme::estSombre() ? theme::accent() : theme::kBleuMarque; }

// The sign inside the field: a check in a green circle, or an orange exclamation outline.
QIcon iconeEtatTelephone(bool valide) {
  // The pixmap is 40 by 40 pixels but drawn in 20 by 20 units, so the sign stays sharp on dense
  // screens.
  const qreal dpr = 2;
  QPixmap pm(QSize(20, 20) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF cercle(2, 2, 16, 16);
  if (valide) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme::couleurs().succes);
    p.drawEllipse(cercle);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QList<QPointF>{{6, 10.5}, {9, 13.2}, {14.2, 7.2}});
  } else {
    const QColor orange = theme::couleurs().attention;
    p.setPen(QPen(orange, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(cercle.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(orange, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 6), QPointF(10, 11));
    p.drawPoint(QPointF(10, 14));
  }
  return QIcon(pm);
}

// The country chooser inside the field's left edge: flag, "+code", a chevron and a thin rule.
class PrefixePaysTelephone : public QWidget {
 public:
  // champ is the field whose country list is opened; parent is the line edit this widget sits in,
  // over its left edge. Tab focus without click focus means a click here does not move the focus
  // away from the number.
  PrefixePaysTelephone(ChampTelephoneWhatsapp* champ, QWidget* parent) : QWidget(parent), _champ(champ) {
    setObjectName(QStringLiteral("prefixeTelephone"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Pays"));
  }
  // Changes what is shown, not the place taken: the widget is in no layout, so the owner must call
  // placerPrefixe afterwards to give it the width of the new code. In the constructor that is left
  // to the first show or resize.
  void setPays(const PaysTelephone& pays) {
    _pays = pays;
    setAccessibleDescription(pays.name + QStringLiteral(" +") + pays.dial);
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    QFont gras = font();
    gras.setWeight(QFont::DemiBold);
    const int code = QFontMetrics(gras).horizontalAdvance(QStringLiteral("+") + _pays.dial);
    // The terms follow paintEvent from left to right: margin 10, flag 26, gap 6, code, gap 4,
    // chevron 12, gap 2, rule 1, margin 10. That is 71 plus the code, so a code 30 wide gives 101.
    // A step changed here must be changed there too.
    return {10 + 26 + 6 + code + 4 + 12 + 2 + 1 + 10, 36};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool actif = isEnabled();
    const QColor texte = actif ? theme::texte() : theme::couleurs().desactive;
    qreal x = 10;
    QFont drapeau = font();
    drapeau.setPixelSize(20);
    p.setFont(drapeau);
    p.setPen(texte);
    const QRectF zoneDrapeau(x, 0, 26, height());
    p.drawText(zoneDrapeau, Qt::AlignVCenter | Qt::AlignLeft, flagEmoji(_pays.iso));
    x += 26 + 6;
    QFont gras = font();
    gras.setWeight(QFont::DemiBold);
    p.setFont(gras);
    const QString code = QStringLiteral("+") + _pays.dial;
    const int l = QFontMetrics(gras).horizontalAdvance(code);
    p.drawText(QRectF(x, 0, l + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, code);
    x += l + 4;
    p.setPen(QPen(actif ? theme::texteDiscret() : theme::couleurs().desactive, 1.6, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    const QPointF c(x + 6, height() / 2.0);
    p.drawPolyline(QList<QPointF>{c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)});
    x += 12 + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(theme::couleurs().separateur);
    p.drawRect(QRectF(x, (height() - 24) / 2.0, 1, 24));
    if (hasFocus()) {
      p.setPen(QPen(theme::couleurs().anneau, 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(rect()).adjusted(3, 4, -3, -4), 8, 8);
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) ouvrir();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Down) {
      ouvrir();
      return;
    }
    QWidget::keyPressEvent(e);
  }

 private:
  void ouvrir() {
    // The zero timer opens the dialog from the event loop, after the mouse or key handler has
    // returned. With _champ as the context object, the call is dropped if the field is destroyed
    // in between.
    if (isEnabled()) QTimer::singleShot(0, _champ, &ChampTelephoneWhatsapp::ouvrirChoixPays);
  }
  ChampTelephoneWhatsapp* _champ;
  PaysTelephone _pays;
};

// A row of the picker: the flag, the name, and the dialling code on the right.
class DelegueIndicatif : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The style draws the row's background and selection from a copy whose text is emptied; the
    // flag, name and code are then painted over it. Left in place, the name would be drawn a
    // second time.
    QStyleOptionViewItem fond = option;
    initStyleOption(&fond, index);
    fond.text.clear();
    const QWidget* vue = option.widget;
    QStyle* style = vue ? vue->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &fond, p, vue);
    const bool choisi = option.state & QStyle::State_Selected;
    p->save();
    const QRect r = option.rect.adjusted(16, 0, -16, 0);
    QFont drapeau = option.font;
    drapeau.setPixelSize(22);
    p->setFont(drapeau);
    p->setPen(choisi ? theme::couleurs().surSelection : theme::texte());
    p->drawText(QRect(r.left(), r.top(), 32, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                index.data(Qt::UserRole + 2).toString());
    p->setFont(option.font);
    // The name starts 42 in, past the flag's 32, and stops 70 short of the right side, which is
    // kept for the code; the longest codes in the table have four digits.
    p->drawText(r.adjusted(42, 0, -70, 0), Qt::AlignVCenter | Qt::AlignLeft,
                index.data(Qt::DisplayRole).toString());
    QFont gras = option.font;
    gras.setWeight(QFont::DemiBold);
    p->setFont(gras);
    p->setPen(choisi ? theme::couleurs().surSelection : couleurIndicatif());
    p->drawText(r, Qt::AlignVCenter | Qt::AlignRight,
                QStringLiteral("+") + index.data(Qt::UserRole + 1).toString());
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(qMax(s.height(), 46));
    return s;
  }
};

// The magnifier of the search field.
QIcon iconeRecherchePays() {
  QPixmap pm(QSize(18, 18) * 2);
  pm.setDevicePixelRatio(2);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme::texteDiscret(), 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
  p.drawLine(QPointF(11, 11), QPointF(15.5, 15.5));
  return QIcon(pm);
}
}  // namespace

// Turns typed text into the full international number in digits, with no +, or an empty string
// when it holds no digit. With dial 33, "06 12 34 56 78" loses its 0 and gives 33612345678; "0033
// 6 12 34 56 78" and "+33 6 12 34 56 78" give the same. The 00 prefix has to go first, or the test
// for the country's code would miss it and the code would be put in front twice.
QString normalizeWhatsappNumber(const QString& dial, const QString& text) {
  QString chiffres = chiffresTelephone(text);
  if (chiffres.isEmpty()) return {};
  if (chiffres.startsWith(QLatin1String("00"))) chiffres.remove(0, 2);
  if (chiffres.startsWith(dial)) return chiffres;
  return dial + sansZerosDeTete(chiffres);
}

// A flag emoji is a pair of regional indicator symbols, one per letter. The offset carries A
// (0x41) to U+1F1E6, so FR becomes U+1F1EB U+1F1F7. These code points lie beyond 16 bits, hence
// fromUcs4, which stores each as two QChars. A code that is not two characters long gives the
// globe.
QString flagEmoji(const QString& iso) {
  if (iso.size() != 2) return QStringLiteral("🌐");
  QString drapeau;
  for (QChar c : iso.toUpper()) {
    const char32_t lettre = char32_t(c.unicode()) + 0x1F1A5;
    drapeau += QString::fromUcs4(&lettre, 1);
  }
  return drapeau;
}

namespace telephone {
// Lowers the case, then replaces each accented letter by the one at the same position in simples,
// so the two strings must keep equal lengths and order: ç is at index 6 in accents and c at index
// 6 in simples. Lowering comes first because the table holds small letters. "Égypte" becomes
// "egypte"; œ becomes a single o.
QString stripAccents(const QString& text) {
  static const QString accents = QStringLiteral("àáâäãåçèéêëìíîïñòóôöõùúûüýÿœæ");
  static const QString simples = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyyoa");
  QString s = text.toLower();
  for (QChar& c : s) {
    const qsizetype i = accents.indexOf(c);
    if (i >= 0) c = simples.at(i);
  }
  return s;
}

// Checks length, not whether the number exists: at least 6 digits after the code and at most 15 in
// all, the limit E.164 sets. For dial 33 that is 8 to 15 digits, for 1268 it is 10 to 15. An empty
// number fails.
bool estValide(const QString& normalise, const QString& dial) {
  return normalise.size() >= dial.size() + 6 && normalise.size() <= 15;
}

// Finds a row by ISO code in either case, or gives nullptr when there is none. The pointer leads
// into the static table, so callers may keep it and must not delete it.
const PaysTelephone* paysDeCode(const QString& iso) {
  const QString code = iso.toUpper();
  for (const PaysTelephone& c : countries())
    if (c.iso == code) return &c;
  return nullptr;
}

// Matches the search against names without case or accents, and against dialling codes, anywhere
// in either: "cote" finds Côte d'Ivoire, "+22" finds 221 and 229 among others. The + is removed
// for codes since the table has none. An empty search keeps the whole table, and so does a lone +,
// because every string contains the empty one.
QList<PaysTelephone> rechercherPays(const QString& recherche) {
  const QString q = stripAccents(recherche.trimmed());
  QList<PaysTelephone> liste;
  for (const PaysTelephone& c : countries()) {
    if (q.isEmpty() || stripAccents(c.name).contains(q) ||
        c.dial.contains(QString(q).remove(QLatin1Char('+'))))
      liste.append(c);
  }
  // Plain code-unit order, as the list has always shown it ("Bénin" after "Burundi").
  std::stable_sort(liste.begin(), liste.end(),
                   [](const PaysTelephone& a, const PaysTelephone& b) { return a.name < b.name; });
  return liste;
}

// Splits a full number into a country and the part to show in the field. With France as courant,
// "0612345678" stays in France as 612345678, "33612345678" gives the same, and "22790123456"
// matches 227 and gives Niger with 90123456. When nothing matches, the digits are kept whole under
// courant.
NumeroInitial appliquerInitial(const QString& texte, const PaysTelephone& courant) {
  QString chiffres = chiffresTelephone(texte);
  if (chiffres.isEmpty()) return {courant, {}};
  if (chiffres.startsWith(QLatin1String("00"))) chiffres.remove(0, 2);
  // What still begins with 0 after the 00 prefix is gone is read as a national number, so no
  // country code is looked for in it.
  if (chiffres.startsWith(QLatin1Char('0'))) return {courant, sansZerosDeTete(chiffres)};
  if (chiffres.startsWith(courant.dial) && chiffres.size() > courant.dial.size())
    return {courant, chiffres.mid(courant.dial.size())};
  // One-digit codes are never guessed: too many national numbers begin with 1 or 7.
  for (int longueur : {4, 3, 2}) {
    // A code is accepted when at least 6 digits follow it, the same minimum as in estValide: 10
    // digits in all for a code of four, 9 for three, 8 for two.
    if (chiffres.size() < longueur + 6) continue;
    const QString debut = chiffres.left(longueur);
    for (const PaysTelephone& c : countries())
      if (c.dial == debut) return {c, chiffres.mid(longueur)};
  }
  return {courant, chiffres};
}
}  // namespace telephone

// A frameless sheet with a search field above a list of countries. A row taken by click, by
// activation or with Enter in the search goes through the same lambda, which copies the country
// into _choix and accepts the dialog; the owner then reads it through choix().
FeuillePays::FeuillePays(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("countryPickerSheet"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  setWindowTitle(QStringLiteral("Pays"));
  auto* col = disposition::colonne(this, {0, 10, 0, 0}, 0);
  auto* poignee = new QWidget(this);
  poignee->setFixedSize(40, 4);
  poignee->setAttribute(Qt::WA_StyledBackground);
  poignee->setProperty("role", "poignee");
  col->addWidget(poignee, 0, Qt::AlignHCenter);

  _recherche = saisie::champ(this, QStringLiteral("rechercheTelephonePays"),
                             QStringLiteral("Rechercher un pays ou un indicatif…"));
  _recherche->setClearButtonEnabled(true);
  _recherche->addAction(iconeRecherchePays(), QLineEdit::LeadingPosition);
  auto* marge = disposition::colonne(nullptr, {12, 12, 12, 12});
  marge->addWidget(_recherche);
  col->addLayout(marge);

  _liste = new QListWidget(this);
  _liste->setObjectName(QStringLiteral("listeTelephonePays"));
  _liste->setItemDelegate(new DelegueIndicatif(_liste));
  _liste->setFrameShape(QFrame::NoFrame);
  _liste->setUniformItemSizes(true);
  col->addWidget(_liste, 1);
  _vide = libelle::simple(QStringLiteral("Aucun pays trouvé"), this, "discret", QStringLiteral("aucunPays"));
  _vide->setAlignment(Qt::AlignCenter);
  col->addWidget(_vide, 1);

  connect(_recherche, &QLineEdit::textChanged, this, &FeuillePays::surRecherche);
  auto choisir = [this](QListWidgetItem* item) {
    // A null item comes from Enter in the search while the list is empty.
    if (!item) return;
    const int i = item->data(Qt::UserRole).toInt();
    // The row holds an index into _filtered, not the country itself, so surRecherche has to
    // rebuild both together.
    if (i < 0 || i >= _filtered.size()) return;
    _choix = _filtered.at(i);
    // Both members are set before accept(), whose accepted signal makes the phone field read the
    // choice at once.
    _choisi = true;
    accept();
  };
  connect(_liste, &QListWidget::itemClicked, this, choisir);
  connect(_liste, &QListWidget::itemActivated, this, choisir);
  // Enter in the search takes the first row left.
  connect(_recherche, &QLineEdit::returnPressed, this, [this, choisir] { choisir(_liste->item(0)); });
  clavier::premierFocus(this, _recherche);
  poserVoile(this);
  // Fills the list with every country for the first show. It comes last because it needs _liste
  // and _vide to exist.
  surRecherche({});
}

void FeuillePays::surRecherche(const QString& texte) {
  _filtered = telephone::rechercherPays(texte);
  _liste->clear();
  for (int i = 0; i < _filtered.size(); ++i) {
    const PaysTelephone& c = _filtered.at(i);
    auto* item = new QListWidgetItem(c.name, _liste);
    item->setData(Qt::UserRole, i);
    item->setData(Qt::UserRole + 1, c.dial);
    item->setData(Qt::UserRole + 2, flagEmoji(c.iso));
  }
  // The list and the message take turns in the same free space, so one of them is visible at a
  // time.
  _liste->setVisible(!_filtered.isEmpty());
  _vide->setVisible(_filtered.isEmpty());
}

void FeuillePays::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  placer();
  _recherche->setFocus();
}

// Sets the sheet against the bottom edge of the parent's window, centred, at 85% of its height and
// at most 560 wide. A window of 1000 by 800 at (100, 50) gives 560 by 680 at (320, 170), ending at
// 850 like the window. QRect::bottom() is y + height - 1, here 849, which is why 1 is added.
// Without a parent it takes a fixed size.
void FeuillePays::placer() {
  QWidget* fenetre = parentWidget() ? parentWidget()->window() : nullptr;
  if (!fenetre) {
    resize(480, 640);
    return;
  }
  const QRect zone(fenetre->mapToGlobal(QPoint(0, 0)), fenetre->size());
  const int largeur = qMin(zone.width(), 560);
  const int hauteur = int(zone.height() * 0.85);
  setGeometry(zone.x() + (zone.width() - largeur) / 2, zone.bottom() - hauteur + 1, largeur, hauteur);
}

// Builds the label, the line edit with its prefix and sign, the note and the error, then sets the
// country and the first number. An initial number can change the country: appliquerInitial reads
// its code and leaves the rest as the text. change is not emitted from here; showEvent sends the
// first one.
ChampTelephoneWhatsapp::ChampTelephoneWhatsapp(const QString& libelle, QWidget* parent, bool enabled,
                                               const QString& initialNumber)
    : QWidget(parent) {
  setObjectName(QStringLiteral("whatsappPhoneField"));
  auto* colonne = disposition::colonne(this, {}, 4);

  _libelle = libelle::simple(libelle, this, "discret");
  colonne->addWidget(_libelle);

  _saisie = new QLineEdit(this);
  _saisie->setObjectName(QStringLiteral("numeroTelephone"));
  // Anything else is dropped as it is typed.
  _saisie->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 +\\-().]*")), _saisie));
  _saisie->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _saisie->setMinimumHeight(42);
  _saisie->setAccessibleName(libelle);
  _saisie->installEventFilter(this);
  _suffixe = _saisie->addAction(QIcon(), QLineEdit::TrailingPosition);
  _suffixe->setObjectName(QStringLiteral("etatTelephone"));
  _suffixe->setVisible(false);
  // Child of the line edit, so it is drawn inside the edit's frame; placerPrefixe reserves the
  // room with a text margin.
  _prefixe = new PrefixePaysTelephone(this, _saisie);
  // The country sits before the number: Tab goes from it to the number, then on to the next field.
  QWidget::setTabOrder(_prefixe, _saisie);
  colonne->addWidget(_saisie);
  _libelle->setBuddy(_saisie);

  _note = new QLabel(this);
  _note->setObjectName(QStringLiteral("telephoneEnregistre"));
  // The form supplies this text through setNote; as plain text, a < in it is shown and not read as
  // markup.
  _note->setTextFormat(Qt::PlainText);
  _note->setWordWrap(true);
  colonne->addWidget(_note);

  _erreur = new QLabel(this);
  _erreur->setObjectName(QStringLiteral("erreurTelephone"));
  _erreur->setTextFormat(Qt::PlainText);
  _erreur->setProperty("role", "erreur-champ");
  _erreur->setVisible(false);
  colonne->addWidget(_erreur);

  const PaysTelephone* defaut = telephone::paysDeCode(kPaysParDefaut);
  // If the default code is not in the table, the first row stands in, so _country holds a real
  // country from here on.
  _country = defaut ? *defaut : countries().first();
  const QString initial = initialNumber.trimmed();
  if (!initial.isEmpty()) {
    const auto lu = telephone::appliquerInitial(initial, _country);
    _country = lu.pays;
    _saisie->setText(lu.saisie);
  }
  static_cast<PrefixePaysTelephone*>(_prefixe)->setPays(_country);
  // Disabling sends EnabledChange, and changeEvent then calls miseAJour, so the sign, note and
  // error must exist by now.
  setEnabled(enabled);
  miseAJour(false);

  // textEdited leaves out changes made by code, so a setText does not count as the user's input.
  connect(_saisie, &QLineEdit::textEdited, this, [this] { miseAJour(true); });
}

QString ChampTelephoneWhatsapp::saisie() const { return _saisie->text(); }
QString ChampTelephoneWhatsapp::numero() const {
  return normalizeWhatsappNumber(_country.dial, _saisie->text());
}
bool ChampTelephoneWhatsapp::estValide() const { return telephone::estValide(numero(), _country.dial); }
// isVisibleTo does not depend on the window itself being shown, so this works before the first
// show.
QString ChampTelephoneWhatsapp::note() const { return _note->isVisibleTo(this) ? _note->text() : QString(); }

void ChampTelephoneWhatsapp::setPays(const QString& code) {
  // An unknown code changes nothing. A known one acts like a choice in the list: change is emitted
  // and an error may appear.
  if (const PaysTelephone* c = telephone::paysDeCode(code)) choisirPays(*c);
}

void ChampTelephoneWhatsapp::setNote(const QString& note) {
  // Kept apart from the label, because a valid number replaces the text there and the form's note
  // must come back when the number is no longer valid.
  _noteFormulaire = note;
  miseAJour(false);
}

// open() returns at once, so the answer arrives later through accepted; closing without a choice
// changes nothing. The sheet deletes itself once closed, after accepted has been handled.
void ChampTelephoneWhatsapp::ouvrirChoixPays() {
  if (!isEnabled()) return;
  QPointer<ChampTelephoneWhatsapp> self(this);
  auto* feuille = new FeuillePays(this);
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  connect(feuille, &QDialog::accepted, this, [self, feuille] {
    if (self && feuille->choix()) self->choisirPays(*feuille->choix());
  });
  feuille->open();
}

void ChampTelephoneWhatsapp::choisirPays(const PaysTelephone& pays) {
  _country = pays;
  static_cast<PrefixePaysTelephone*>(_prefixe)->setPays(pays);
  // Done after setPays, since the width comes from the new code: going from +33 to +1268 pushes
  // the number to the right.
  placerPrefixe();
  // The typed digits stay; the number and its validity follow the new code.
  miseAJour(true);
}

// Gives the error for the current state, or an empty string. Blank text is tested before validity,
// otherwise an empty field would be called invalid rather than required. A disabled field has no
// error.
QString ChampTelephoneWhatsapp::messageErreur() const {
  if (!isEnabled()) return {};
  if (_saisie->text().trimmed().isEmpty()) return QStringLiteral("Champ obligatoire");
  if (!estValide()) return QStringLiteral("Numéro invalide");
  return {};
}

// Shows the error at once, even on a field not yet touched, and returns it, empty when there is
// none. Setting _interagi means later updates keep the error in step with the text.
QString ChampTelephoneWhatsapp::valider() {
  _interagi = true;
  const QString e = messageErreur();
  _erreur->setText(e);
  _erreur->setVisible(!e.isEmpty());
  theme::marquer(_saisie, "erreur", !e.isEmpty());
  return e;
}

QString ChampTelephoneWhatsapp::erreur() const {
  return _erreur->isVisibleTo(this) ? _erreur->text() : QString();
}

// Brings the display in line with the text, country and enabled state. interaction is true for
// typing and country changes, and false for construction, a new note or a change of enabled state;
// it decides whether errors may start to appear and whether change is emitted.
void ChampTelephoneWhatsapp::miseAJour(bool interaction) {
  const bool rempli = !_saisie->text().trimmed().isEmpty();
  const bool valide = estValide();
  _etatSuffixe = !rempli ? QString() : valide ? QStringLiteral("valide") : QStringLiteral("invalide");
  _suffixe->setVisible(rempli);
  if (rempli) {
    _suffixe->setIcon(iconeEtatTelephone(valide));
    _suffixe->setToolTip(valide ? QStringLiteral("Numéro valide") : QStringLiteral("Numéro invalide"));
  }
  const bool enregistre = rempli && valide;
  // A valid number takes the place of the form's note: 06 12 34 56 78 under +33 reads "Sera
  // enregistré : 33612345678".
  _note->setText(enregistre ? QStringLiteral("Sera enregistré : ") + numero() : _noteFormulaire);
  theme::marquer(_note, "role", enregistre ? QStringLiteral("succes") : QStringLiteral("petit"));
  _note->setVisible(!_note->text().isEmpty());
  // The flag is set here and not cleared, so once the user has acted, updates without interaction
  // refresh the error too.
  if (interaction) _interagi = true;
  if (_interagi && isEnabled()) {
    valider();
  } else {
    _erreur->setVisible(false);
    theme::marquer(_saisie, "erreur", false);
  }
  // Sent last, so a listener that reads erreur() or note() finds them up to date.
  if (interaction) notifier();
}

void ChampTelephoneWhatsapp::notifier() { Q_EMIT change(numero(), _country.dial, _country.iso, estValide()); }

// Reports the starting value once, at the first show, when the form has had time to connect to
// change; later shows just put the prefix in place. The flag is set before the signal goes out, so
// a listener that hides and shows the field gets no second report.
void ChampTelephoneWhatsapp::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  placerPrefixe();
  if (_premierRapport) return;
  _premierRapport = true;
  notifier();
}

void ChampTelephoneWhatsapp::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // A disabled field never shows an error.
  if (e->type() == QEvent::EnabledChange) miseAJour(false);
}

bool ChampTelephoneWhatsapp::eventFilter(QObject* o, QEvent* e) {
  if (o == _saisie && e->type() == QEvent::Resize) placerPrefixe();
  return QWidget::eventFilter(o, e);
}

// Gives the prefix its preferred width and the full height of the line edit, then moves the start
// of the text by the same width, so the digits begin after the rule and not under the code. It
// runs on show, on resize and on a country change, when either size can differ.
void ChampTelephoneWhatsapp::placerPrefixe() {
  const int l = _prefixe->sizeHint().width();
  _prefixe->setGeometry(0, 0, l, _saisie->height());
  _saisie->setTextMargins(l, 0, 0, 0);
}

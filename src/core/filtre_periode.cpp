#include "core/filtre_periode.h"

#include <QDate>
#include <QLocale>
#include <algorithm>

#include "core/formats_date.h"
#include "core/horloge.h"

namespace filtrePeriode {
namespace {
const QString& formatIso() { return formatsDate::kJourStocke; }

QString jour(const QDate& d) { return d.toString(formatIso()); }

// A day for people, or the text unchanged when it is no date.
QString jourLisible(const QString& iso) {
  const QDate d = QDate::fromString(iso, formatIso());
  return d.isValid() ? d.toString(formatsDate::kJour) : iso;
}

// A row value as text: a whole real keeps ".0", as the values were written where this rule began.
QString texte(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
    QString t = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')) && !t.contains(QLatin1String("inf")) &&
        !t.contains(QLatin1String("nan")))
      t += QStringLiteral(".0");
    return t;
  }
  return v.toString();
}
}  // namespace
}  // namespace filtrePeriode

const BornesPeriode BornesPeriode::aucune{};

QString libellePeriode(Periode p) {
  switch (p) {
    case Periode::tout:
      return QStringLiteral("Tout");
    case Periode::aujourdhui:
      return QStringLiteral("Aujourd'hui");
    case Periode::hier:
      return QStringLiteral("Hier");
    case Periode::semaine:
      return QStringLiteral("Cette semaine");
    case Periode::mois:
      return QStringLiteral("Ce mois");
    case Periode::intervalle:
      return QStringLiteral("Entre deux dates");
  }
  return {};
}

QPair<QString, QVariantList> BornesPeriode::clause() const {
  if (vides()) return {};
  return {QStringLiteral("date(date_operation) BETWEEN date(?) AND date(?)"), {borneDebut, borneFin}};
}

FiltrePeriode::FiltrePeriode(Periode periode, std::optional<QDateTime> debut, std::optional<QDateTime> fin,
                             QString recherche)
    : _periode(periode), _debut(std::move(debut)), _fin(std::move(fin)), _recherche(std::move(recherche)) {}

FiltrePeriode FiltrePeriode::copie(std::optional<Periode> periode, std::optional<QDateTime> debut,
                                   std::optional<QDateTime> fin, std::optional<QString> recherche) const {
  return FiltrePeriode(periode.value_or(_periode), debut ? debut : _debut, fin ? fin : _fin,
                       recherche.value_or(_recherche));
}

BornesPeriode FiltrePeriode::bornes() const {
  const QDate aujourdhui = horloge::maintenant().date();
  switch (_periode) {
    case Periode::tout:
      return BornesPeriode::aucune;
    case Periode::aujourdhui:
      return {filtrePeriode::jour(aujourdhui), filtrePeriode::jour(aujourdhui)};
    case Periode::hier:
      return {filtrePeriode::jour(aujourdhui.addDays(-1)), filtrePeriode::jour(aujourdhui.addDays(-1))};
    case Periode::semaine:
      return {filtrePeriode::jour(aujourdhui.addDays(1 - aujourdhui.dayOfWeek())),
              filtrePeriode::jour(aujourdhui)};
    case Periode::mois:
      return {filtrePeriode::jour(QDate(aujourdhui.year(), aujourdhui.month(), 1)),
              filtrePeriode::jour(aujourdhui)};
    case Periode::intervalle: {
      if (!_debut || !_fin) return BornesPeriode::aucune;
      const QDate a = _debut->date(), b = _fin->date();
      return {filtrePeriode::jour(std::min(a, b)), filtrePeriode::jour(std::max(a, b))};
    }
  }
  return BornesPeriode::aucune;
}

QString FiltrePeriode::_plat(const QString& texte) {
  static const struct {
    const char16_t* accents;
    char16_t plat;
  } kPlis[] = {{u"àâäáã", u'a'}, {u"éèêë", u'e'}, {u"íìîï", u'i'}, {u"óòôöõ", u'o'},
               {u"úùûü", u'u'},  {u"ç", u'c'},    {u"ñ", u'n'}};
  QString t = texte.toLower().trimmed();
  for (const auto& pli : kPlis)
    for (const char16_t* c = pli.accents; *c; ++c) t.replace(QChar(*c), QChar(pli.plat));
  return t;
}

QString FiltrePeriode::platValeur(const QVariant& valeur) { return _plat(filtrePeriode::texte(valeur)); }

bool FiltrePeriode::correspond(const QVariantList& valeurs) const {
  const QString q = _plat(_recherche);
  if (q.isEmpty()) return true;
  for (const QVariant& v : valeurs)
    if (_plat(filtrePeriode::texte(v)).contains(q)) return true;
  return false;
}

QString FiltrePeriode::joli(const BornesPeriode& b) {
  if (b.borneDebut == b.borneFin) return filtrePeriode::jourLisible(b.borneDebut);
  return QStringLiteral("du ") + filtrePeriode::jourLisible(b.borneDebut) + QStringLiteral(" au ") +
         filtrePeriode::jourLisible(b.borneFin);
}

QString FiltrePeriode::resume() const {
  const BornesPeriode b = bornes();
  QString t = b.vides() ? QStringLiteral("Toutes les périodes") : joli(b);
  const QString q = _recherche.trimmed();
  if (!q.isEmpty()) t += QStringLiteral(" · « ") + q + QStringLiteral(" »");
  return t;
}

bool FiltrePeriode::memePeriode(const FiltrePeriode& autre) const {
  return _periode == autre._periode && _debut == autre._debut && _fin == autre._fin;
}

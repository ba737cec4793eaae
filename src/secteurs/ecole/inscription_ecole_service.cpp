#include "secteurs/ecole/inscription_ecole_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const Row* ligneDuBareme(const Rows& bareme, const QString& code) {
  for (const Row& l : bareme)
    if (l.value(QStringLiteral("code")).toString() == code) return &l;
  return nullptr;
}
}  // namespace

Rows InscriptionEcoleService::decoderBareme(const QString& texte) {
  const QString t = texte.trimmed();
  if (t.isEmpty() || t == QLatin1String("no")) return {};
  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8(), &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isArray()) return {};
  Rows lignes;
  for (const QJsonValue& v : doc.array())
    if (v.isObject()) lignes << v.toObject().toVariantMap();
  return lignes;
}

std::optional<double> InscriptionEcoleService::netDansBareme(const Rows& bareme, const QString& code) {
  const Row* l = ligneDuBareme(bareme, code);
  if (!l) return std::nullopt;
  bool ok = false;
  const QVariant m = l->value(QStringLiteral("montant"));
  const double v = m.typeId() == QMetaType::QString ? m.toString().trimmed().toDouble(&ok) : m.toDouble(&ok);
  return ok ? v : 0;
}

QString InscriptionEcoleService::deviseDansBareme(const Rows& bareme, const QString& code) {
  const Row* l = ligneDuBareme(bareme, code);
  return l ? l->value(QStringLiteral("devise")).toString().trimmed().toUpper() : QString();
}

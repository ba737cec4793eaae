#include "auth/mot_de_passe_local.h"

#include <sodium.h>

#include <QByteArray>
#include <QRegularExpression>
#include <stdexcept>

namespace {
bool sodiumPretMdp() {
  static const bool pret = sodium_init() >= 0;
  return pret;
}

bool argon2Mdp(const QString& stocke) {
  return stocke.startsWith(QLatin1String("$argon2id$")) || stocke.startsWith(QLatin1String("$argon2i$"));
}
}  // namespace

QString MotDePasseLocal::hacher(const QString& motDePasse) {
  if (motDePasse.isEmpty() || !sodiumPretMdp()) return {};
  const QByteArray clair = motDePasse.toUtf8();
  char sortie[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(sortie, clair.constData(), static_cast<unsigned long long>(clair.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("mémoire insuffisante pour le hachage du mot de passe");
  return QString::fromLatin1(sortie);
}

// Any "$<function>$..." value is a hash, ours or another system's: it is never the password itself.
bool MotDePasseLocal::estHache(const QString& stocke) {
  static const QRegularExpression forme(QStringLiteral("^\\$[A-Za-z0-9][A-Za-z0-9-]*\\$"));
  return forme.match(stocke).hasMatch();
}

bool MotDePasseLocal::verifier(const QString& motDePasse, const QString& stocke) {
  if (stocke.isEmpty() || !sodiumPretMdp()) return false;
  const QByteArray clair = motDePasse.toUtf8();
  if (estHache(stocke)) {
    if (!argon2Mdp(stocke)) return false;  // a function this system does not have
    const QByteArray valeur = stocke.toLatin1();
    if (valeur.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(valeur.constData(), clair.constData(),
                                    static_cast<unsigned long long>(clair.size())) == 0;
  }
  // Older clear value: compare digests so the time does not depend on where the texts differ.
  const QByteArray ancien = stocke.toUtf8();
  unsigned char a[crypto_generichash_BYTES], b[crypto_generichash_BYTES];
  crypto_generichash(a, sizeof a, reinterpret_cast<const unsigned char*>(clair.constData()),
                     static_cast<unsigned long long>(clair.size()), nullptr, 0);
  crypto_generichash(b, sizeof b, reinterpret_cast<const unsigned char*>(ancien.constData()),
                     static_cast<unsigned long long>(ancien.size()), nullptr, 0);
  return sodium_memcmp(a, b, sizeof a) == 0;
}

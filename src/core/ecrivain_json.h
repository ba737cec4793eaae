#pragma once

#include <QByteArray>
#include <QList>
#include <QStringView>
#include <QVariant>

// JSON text written as the server reads it, where QJsonDocument will not do: members stay in the
// order written (it sorts them) and a real keeps its fractional part (it writes 1.0 as 1). Compact
// output, UTF-8.
class EcrivainJson {
 public:
  EcrivainJson& debutObjet();
  EcrivainJson& finObjet();
  EcrivainJson& debutTableau();
  EcrivainJson& finTableau();
  // The member's name; its value follows.
  EcrivainJson& cle(QStringView nom);

  EcrivainJson& chaine(QStringView texte);
  EcrivainJson& entier(qint64 n);
  // 1.0 as "1.0", 0.25 as "0.25", the shortest text that reads back to the same value; not finite:
  // null.
  EcrivainJson& reel(double d);
  EcrivainJson& booleen(bool b);
  EcrivainJson& nul();
  // By the value's type: integers without a fraction, reals with one, lists as arrays, maps as
  // objects (in the map's key order), other values as their text.
  EcrivainJson& valeur(const QVariant& v);
  EcrivainJson& membre(QStringView nom, const QVariant& v) { return cle(nom).valeur(v); }

  const QByteArray& texte() const { return _texte; }

 private:
  void avantValeur();
  QByteArray _texte;
  QList<bool> _vides;  // per open object or array: nothing written in it yet
  bool _apresCle = false;
};

namespace json {
// A JSON string, quotes included, escaped as RFC 8259 asks (quote, backslash and control
// characters) and the way QJsonDocument does it, so both give the same bytes.
void ajouterChaine(QByteArray& sortie, QStringView texte);
// Shortest round-trip text of a real; "null" when not finite. Integral values get no fraction.
void ajouterNombre(QByteArray& sortie, double d);
// A real as EcrivainJson::reel writes it: integral values keep a fraction ("1.0").
void ajouterReel(QByteArray& sortie, double d);
// ajouterChaine of a text given in UTF-8: valid UTF-8 is escaped from its bytes, without a QString.
void ajouterChaineUtf8(QByteArray& sortie, QByteArrayView utf8);

// The same bytes written at `o`, for a writer that keeps its own pointer into room it made; each gives
// the end of what it wrote, or nullptr where the appending one must do it (the bytes at `o` then
// count for nothing).
// Room for the worst case of ajouterChaineUtf8: two quotes and six bytes a byte. Nullptr when the text
// is no valid UTF-8.
char* ecrireChaineUtf8(char* o, QByteArrayView utf8);
// Room: 24 bytes. Only a whole real whose text needs no search for the shortest; others nullptr.
char* ecrireReelEntier(char* o, double d);
}  // namespace json

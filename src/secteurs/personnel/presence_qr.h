#pragma once

#include <QDate>
#include <QString>
#include <QWidget>
#include <memory>

class QDialog;
struct DessinCode;

// The daily check-in code: the account server's check-in page for a firm, a branch and a day.
namespace presenceQr {
inline constexpr const char* kCheminCheckin = "/meruva/mob/presence_checkin.php";
// https, the account server's host, the path, then idm and suc encoded as URI components and the day.
QString adresse(const QString& idm, const QString& idSuc, const QDate& jour);
// The staff screen's dialog over `ecran`, for the device's firm and branch; returns at once. Its clock
// stops however it closes.
QDialog* montrerDialogue(QWidget* ecran, const QString& idm, const QString& idSuc);
}  // namespace presenceQr

// A QR code black on white, encoded again only when its text changes.
class QrPresence : public QWidget {
 public:
  explicit QrPresence(QWidget* parent = nullptr);
  ~QrPresence() override;
  void setTexte(const QString& texte);
  QString texte() const { return _texte; }
  void setCote(int cote);
  int encodages() const { return _encodages; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString _texte;
  std::unique_ptr<DessinCode> _dessin;
  int _encodages = 0;
};

/*
 * Checks the text layer over the DES block cipher and the two ciphers built on it. DesEncryptText
 * fills the plaintext with zero bytes to whole 8-byte blocks and encrypts each block;
 * DesEncryptHex writes the result as upper-case hex; DesDecryptHex and DesDecryptText reverse both
 * steps. The tests fix the edge rules: only the first eight key bytes count, a text ending in a
 * zero byte is refused, hex is read only in whole 16-digit blocks, and a junk character inside a
 * pair is skipped. The setting cipher and the session cipher are then tied to these functions. The
 * session cipher takes its key from session().SysInfo.DesKey and can encrypt a whole string or one
 * character at a time.
 */
#include "services/Session.h"
#include "services/crypto/DesCipher.h"
#include "services/crypto/DesError.h"
#include "services/crypto/DesText.h"
#include "services/crypto/SessionCipher.h"
#include "services/crypto/SettingCipher.h"
#include "tools/Gbk.h"

#include <gtest/gtest.h>
#include <QByteArray>

using namespace tavi;

namespace {

// The setting cipher's output matches encryption under the first eight bytes of this key.
const QByteArray kSettingKey = QByteArrayLiteral("Wq4#kLp8&zR2!mXv7^bN5*hT");
// At thirteen bytes this key is longer than a block, so tests on it also show that the tail is
// ignored.
const QByteArray kColumnKey = QByteArrayLiteral("Hb7$Kq2&Mw9%P");
// Used wherever a second, different key is needed.
const QByteArray kAlternativeKey = QByteArrayLiteral("rmavel_quostin_ad");

TEST(DesText, EncryptsTheBytesOfAKeyTextLikeTheBlockCipher)
{
    // Key and plain are each exactly one block, and the plain does not end in zero, so no padding
    // is added and the text functions must give the block cipher's own output.
    const QByteArray key = QByteArray::fromHex("133457799BBCDFF1");
    const QByteArray plain = QByteArray::fromHex("0123456789ABCDEF");
    EXPECT_EQ(DesEncryptText(plain, key), QByteArray::fromHex("85E813540F0AB405"));
    EXPECT_EQ(DesEncryptHex(plain, key), QStringLiteral("85E813540F0AB405"));
    EXPECT_EQ(DesDecryptHex(u"85E813540F0AB405", key), plain);
    // Lower-case digits decode the same as upper-case ones.
    EXPECT_EQ(DesDecryptHex(u"85e813540f0ab405", key), plain);
}

TEST(DesText, PadsWithZeroBytesToWholeBlocks)
{
    const DesCipher cipher(kColumnKey);
    // Three bytes fill one block as 'abc' plus five zero bytes, which is encrypted in place as the
    // expected value.
    QByteArray block("abc\0\0\0\0\0", 8);
    cipher.encryptBlock(block.data());
    EXPECT_EQ(DesEncryptText("abc", kColumnKey), block);

    // Empty input makes no block at all, not a block of padding.
    EXPECT_EQ(DesEncryptHex("", kColumnKey), QString());
    EXPECT_EQ(DesEncryptHex("a", kColumnKey).size(), 16);
    // Eight bytes fill a block exactly and get no extra padding block; nine spill into a second
    // block, which takes the hex from 16 to 32 digits.
    EXPECT_EQ(DesEncryptHex("12345678", kColumnKey).size(), 16);
    EXPECT_EQ(DesEncryptHex("123456789", kColumnKey).size(), 32);
    // The first block does not depend on the bytes that follow it.
    EXPECT_EQ(DesEncryptHex("123456789", kColumnKey).left(16),
              DesEncryptHex("12345678", kColumnKey));
}

TEST(DesText, UsesOnlyTheFirstEightBytesOfTheKey)
{
    // The 13-byte key behaves as its eight-byte prefix, but a seven-byte prefix gives different
    // output.
    EXPECT_EQ(DesEncryptHex("password", kColumnKey), DesEncryptHex("password", "Hb7$Kq2&"));
    EXPECT_NE(DesEncryptHex("password", kColumnKey), DesEncryptHex("password", "Hb7$Kq2"));
    // A three-byte key acts like the same bytes followed by a zero byte, which fits short keys
    // being filled with zeros.
    EXPECT_EQ(DesEncryptHex("password", "abc"), DesEncryptHex("password", QByteArray("abc\0", 4)));
}

TEST(DesText, RefusesATextEndingInAZeroByte)
{
    try {
        // Decryption gives back 'a' from a zero-padded block, so trailing zeros are dropped on the
        // way back. A text ending in zero could not survive that, and encryption refuses it.
        DesEncryptText(QByteArray("abc\0", 4), kColumnKey);
        FAIL() << "no error";
    } catch (const DesError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Error: the last char is NULL char."));
    }
    // A text of only zero bytes also ends in one, so it is refused through the hex wrapper as
    // well.
    EXPECT_THROW(DesEncryptHex(QByteArray(8, '\0'), kColumnKey), DesError);
    // A zero byte inside the text is allowed; three bytes still make one block.
    EXPECT_EQ(DesEncryptText(QByteArray("a\0b", 3), kColumnKey).size(), 8);
}

// One case of the parameterised round trip; name labels the test instance and its printed form.
struct RoundTrip
{
    const char *name;
    QByteArray plain;
    QByteArray key;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const RoundTrip &r, std::ostream *os)
{
    *os << r.name;
}

class DesRoundTrip : public testing::TestWithParam<RoundTrip>
{};

TEST_P(DesRoundTrip, DecryptsWhatWasEncrypted)
{
    const RoundTrip &r = GetParam();
    const QString hex = DesEncryptHex(r.plain, r.key);
    // Encryption always writes upper-case digits.
    EXPECT_EQ(hex, hex.toUpper());
    EXPECT_EQ(DesDecryptHex(hex, r.key), r.plain);
    EXPECT_EQ(DesDecryptHex(hex.toLower(), r.key), r.plain);
    // The byte-level pair must round-trip without going through hex.
    EXPECT_EQ(DesDecryptText(DesEncryptText(r.plain, r.key), r.key), r.plain);
}

// The cases cover an empty text and an empty key, an inner zero byte, bytes above 0x7F, and
// GBK-encoded Chinese in both text and key. None of the texts ends in a zero byte, which
// encryption would refuse.
const RoundTrip kRoundTrips[] = {
    {"Empty", "", kColumnKey},
    {"OneByte", "a", kColumnKey},
    {"OneBlock", "wpqn3921", kSettingKey},
    {"NineBytes", "123456789", kAlternativeKey},
    {"ZeroByteInside", QByteArray("a\0b", 3), kColumnKey},
    {"HighBytes", QByteArray::fromHex("FF80FE01"), kColumnKey},
    {"Chinese", Gbk::encode(u"张三的房间 101"), kColumnKey},
    {"ChineseKey", "secret", Gbk::encode(u"中文密钥")},
    {"EmptyKey", "secret", ""},
};

// Each instance is named after its case, for example
// Texts/DesRoundTrip.DecryptsWhatWasEncrypted/Chinese.
INSTANTIATE_TEST_SUITE_P(Texts, DesRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(DesText, DecryptsOnlyWholeBlocksOfHexPairs)
{
    const QString hex = DesEncryptHex("0123456789abcdef", kColumnKey);
    ASSERT_EQ(hex.size(), 32);
    // Digits short of a whole 16-digit block are ignored: 32 + 1 and 32 + 10 digits both decode to
    // the same two blocks.
    EXPECT_EQ(DesDecryptHex(QString(hex + u'7'), kColumnKey), "0123456789abcdef");
    EXPECT_EQ(DesDecryptHex(QString(hex + QStringLiteral("0123456789")), kColumnKey),
              "0123456789abcdef");
    EXPECT_EQ(DesDecryptHex(hex.left(16), kColumnKey), "01234567");
    // Fifteen digits do not make a block, so nothing is decoded.
    EXPECT_EQ(DesDecryptHex(hex.left(15), kColumnKey), "");
    EXPECT_EQ(DesDecryptHex(u"", kColumnKey), "");
}

TEST(DesText, SkipsCharactersThatAreNotHexDigitsInsideTheirPair)
{
    const DesCipher cipher(kColumnKey);
    QByteArray block = QByteArray::fromHex("0102030405060708");
    cipher.encryptBlock(block.data());
    QString hex = QString::fromLatin1(block.toHex());
    ASSERT_EQ(DesDecryptHex(hex, kColumnKey), QByteArray::fromHex("0102030405060708"));

    // A pair with one junk character counts its other digit alone.
    QByteArray damaged = block;
    // With the high digit's character unreadable, the pair is worth its low digit alone, so a byte
    // 0xA7 read as 'x7' becomes 0x07.
    damaged[0] = char(block[0] & 0x0F);
    hex[0] = u'x';
    EXPECT_EQ(DesDecryptHex(hex, kColumnKey), DesDecryptText(damaged, kColumnKey));
    // Characters still count in pairs even when none is a hex digit: these sixteen make eight
    // pairs worth zero each, so they decode like an all-zero block.
    EXPECT_EQ(DesDecryptHex(u"zz--  \r\n数据,;~~~~", kColumnKey),
              DesDecryptText(QByteArray(8, '\0'), kColumnKey));
}

TEST(DesText, HexValueAddsTheDigitsItKnows)
{
    EXPECT_EQ(HexValue(u""), 0);
    EXPECT_EQ(HexValue(u"7"), 7);
    EXPECT_EQ(HexValue(u"fF"), 255);
    EXPECT_EQ(HexValue(u"a0"), 160);
    // A non-hex character adds nothing but leaves the digits around it in place, so 'g1' and '1g'
    // are both 1.
    EXPECT_EQ(HexValue(u"g1"), 1);
    EXPECT_EQ(HexValue(u"1g"), 1);
    EXPECT_EQ(HexValue(u"１2"), 2) << "full-width digits are not digits";
    EXPECT_EQ(HexValue(u"7fffffff"), 0x7fffffff);
    // The result is a 32-bit int. Eight f digits wrap to -1, and a ninth digit shifts the top one
    // out, which leaves 1 for 100000001.
    EXPECT_EQ(HexValue(u"ffffffff"), -1);
    EXPECT_EQ(HexValue(u"100000001"), 1);
}

TEST(SettingCipher, DecryptsWhatEncryptSettingWrites)
{
    for (const QString &password : {QStringLiteral("wpqn3921"), QStringLiteral("密码Pass#1"),
                                    QStringLiteral("a long password of 25 chars")}) {
        const QString hex = encryptSettingText(password);
        // The password is GBK-encoded and then encrypted under the eight bytes that kSettingKey
        // begins with.
        EXPECT_EQ(hex, DesEncryptHex(Gbk::encode(password), "Wq4#kLp8"));
        EXPECT_EQ(DecryptSettingText(hex), password);
    }
    // Empty stays empty in both directions.
    EXPECT_EQ(encryptSettingText(QString()), QString());
    EXPECT_EQ(DecryptSettingText(u""), QString());
}

// Puts a test key into the session's DesKey and restores the saved one afterwards, because
// session() state outlives each test.
class SessionCipher : public testing::Test
{
protected:
    void SetUp() override
    {
        m_savedKey = session().SysInfo.DesKey;
        // Latin-1 keeps every byte of the ASCII key unchanged inside the QString.
        session().SysInfo.DesKey = QString::fromLatin1(kColumnKey);
    }
    void TearDown() override { session().SysInfo.DesKey = m_savedKey; }

private:
    QString m_savedKey;
};

TEST_F(SessionCipher, EncryptsWithTheKeyOfTheSession)
{
    const QString plain = QStringLiteral("张三");
    const QString hex = EncryptWithSessionKey(plain);
    EXPECT_EQ(hex, DesEncryptHex(Gbk::encode(plain), kColumnKey));
    EXPECT_EQ(DecryptWithSessionKey(hex), plain);
    EXPECT_EQ(DecryptWithSessionKey(hex.toLower()), plain);

    // A new key changes the output at once, so the key is read on each call rather than kept.
    session().SysInfo.DesKey = QString::fromLatin1(kAlternativeKey);
    EXPECT_NE(EncryptWithSessionKey(plain), hex);
    // Digits made under the old key no longer decrypt to the name.
    EXPECT_NE(DecryptWithSessionKey(hex), plain);
    EXPECT_EQ(DecryptWithSessionKey(EncryptWithSessionKey(plain)), plain);
}

TEST_F(SessionCipher, EncryptsPerCharacterSoThatSubstringsCanBeSearched)
{
    EXPECT_EQ(EncryptPerChar(QString()), QString());
    const QString name = QStringLiteral("张三丰a");
    const QString digits = EncryptPerChar(name);
    // Each character becomes its own 16-digit block, since one GBK character fits in one 8-byte
    // block. The digits of a substring therefore sit at the matching offset, so 三丰 starts at 16.
    ASSERT_EQ(digits.size(), 4 * 16);
    EXPECT_EQ(digits.left(16), EncryptWithSessionKey(QStringLiteral("张")));
    EXPECT_EQ(digits.right(16), EncryptWithSessionKey(QStringLiteral("a")));
    EXPECT_EQ(EncryptPerChar(QStringLiteral("张三")).size(), 32);
    EXPECT_EQ(digits.indexOf(EncryptPerChar(QStringLiteral("三丰"))), 16);
}

TEST_F(SessionCipher, DecryptingPerCharacterDigitsKeepsTheInnerPadding)
{
    const QString digits = EncryptPerChar(QStringLiteral("张三"));
    // Joined per-character digits decrypt as one text, so the zero padding between characters
    // survives: 张 is two GBK bytes, which leaves six zeros before 三.
    EXPECT_EQ(DecryptWithSessionKey(digits),
              QStringLiteral("张") + QString(6, QChar(0)) + QStringLiteral("三"));
}

}  // namespace

// Prints the stored form (argon2id, libsodium's interactive limits) of each password given on the
// command line, one per line, as the program stores passwords in accounts_list.apsw. The demo data
// were made with it. Passwords are taken as bytes: give ASCII ones (the program hashes the code page
// 1251 bytes, which are the same for ASCII).
//   g++ -O2 -o /tmp/pwhash sql/tools/pwhash.cpp -lsodium && /tmp/pwhash admin metod
#include <sodium.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (sodium_init() < 0)
        return 1;
    for (int i = 1; i < argc; ++i) {
        char out[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(out, argv[i], std::strlen(argv[i]), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            return 1;
        std::printf("%s\n", out);
    }
    return 0;
}
